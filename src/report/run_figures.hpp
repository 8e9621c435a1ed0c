// SPDX-License-Identifier: MIT
// What the report shows of one run, in memory that does not grow with its exchanges: the
// run's tally (counts, error replies by code, response times in a fixed histogram) and its
// exchanges over time in at most kMostBuckets buckets.
//
// A run is a batch run, or one repeated test of the form, from its first exchange to its
// repeat-end or to what cut it; the single tests of a form session are one run of their own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/exchange_tally.hpp"
#include "platform/local_time.hpp"

namespace rs422 {

// A reply later than this counts as late: half of the 2 s that the reply wait allows.
inline constexpr std::int64_t kLateMicroseconds = 1'000'000;

// Wall time on the run's own clock: milliseconds since 1970 of the local time at the run's
// start offset, so that the page shows the log's local times in any browser.
struct BucketFigures {
  double firstMs = 0.0;  // the bucket's first exchange
  std::uint64_t attempts = 0;
  std::uint64_t passes = 0;
  std::uint64_t failures = 0;  // error replies among them
  std::uint64_t noReplies = 0;
  std::uint64_t errorReplies = 0;
  std::uint64_t late = 0;
  std::uint64_t offLine = 0;  // exchanges tried while the link was off-line
  std::uint64_t replies = 0;
  std::int64_t minimumUs = 0;  // of the replies, when there are any
  std::int64_t medianUs = 0;
  std::int64_t maximumUs = 0;
};

struct Outage {
  double fromMs = 0.0;  // a failure that closed the link
  double toMs = 0.0;    // the next answered initialization, or the run's end
};

enum class RunKind { batch, repeat, single };

struct RunFigures {
  RunKind kind = RunKind::batch;
  std::string source;  // the log it came from
  int session = 1;     // the session's place in that log, from 1
  std::string version;
  std::string settings;  // the session's start settings, in the batch summary's words
  std::string port;      // "COM1:9600,N,8,1,RS,LF", from the last going on-line
  std::string device;
  std::string sent;  // the command message of the first exchange
  LocalTime start;   // the first exchange
  LocalTime end;     // the last event of the run
  std::string ending;
  ExchangeTally tally;
  std::map<std::string, std::string> errorWords;  // by code
  std::uint64_t late = 0;
  std::uint64_t linkOutages = 0;  // failures that closed the link
  std::uint64_t exchangesPerBucket = 1;
  std::vector<BucketFigures> buckets;
  std::vector<Outage> outages;  // at most kMostOutages
};

inline constexpr std::size_t kMostOutages = 64;

// Milliseconds since 1970 of a local time read as if it were UTC.
double localMilliseconds(const LocalTime& time);
// The same moment on the clock of another offset.
double millisecondsAtOffset(const LocalTime& time, int utcOffsetSeconds);

const char* runKindName(RunKind kind);

}  // namespace rs422
