// SPDX-License-Identifier: MIT
// The counts of a run of exchanges, in 64 bits, and its response times, in memory that does
// not grow with the number of attempts: one tally for the form's repeated test, a batch run,
// the log's repeat-end and every report. Each shows its pass rate in its own way.
//
//   count     - one attempt as the exchange log records it: its verdict, its error code
//               where the reply carries the controller's error marker, its response time
//   countLost - an attempt whose reply was lost to a full receive queue: a failure
//   repeatEnd - the log's event of the run's end, with the pass rate as its front end shows it
#pragma once

#include <cstdint>
#include <map>

#include "session/event_recorder.hpp"
#include "session/response_statistics.hpp"

namespace rs422 {

// Attempts that ran to their end; every one is a pass, a failure or no reply.
struct ExchangeTally {
  std::uint64_t attempts = 0;
  std::uint64_t passes = 0;
  std::uint64_t failures = 0;
  std::uint64_t noReplies = 0;
  std::uint64_t ioErrors = 0;     // device I/O errors, each read performed again
  std::uint64_t overflows = 0;    // attempts lost to an overflow, among the failures
  std::uint64_t lateReplies = 0;  // late replies and bytes found before a send, discarded
  // Replies that carry the controller's error marker, by the code at its place. A code is
  // at most two bytes, so the map stays small.
  std::map<Text, std::uint64_t> errorReplies;
  ResponseStatistics responses;  // microseconds, monotonic, of every reply
  double seconds = 0.0;          // monotonic, from the first attempt to the end of the last

  void count(const ExchangeEvent& attempt);
  void countLost();
};

RepeatEndEvent repeatEnd(const ExchangeTally& tally, Text shownPassRate);

}  // namespace rs422
