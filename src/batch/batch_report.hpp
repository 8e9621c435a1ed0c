// SPDX-License-Identifier: MIT
// Everything a batch run tells at its end, for the summary, its JSON and the JUnit report.
#pragma once

#include <cstdint>
#include <string>

#include "batch/batch_run.hpp"
#include "link/exchange_tally.hpp"
#include "link/pass_rate.hpp"
#include "session/session_state.hpp"

namespace rs422 {

struct BatchReport {
  const SessionState& session;  // the settings and the messages built from them
  std::string portSettings;     // "COM1:9600,N,8,1,RS,LF"
  std::string device;           // the path that port opens
  std::uint64_t count = 0;      // attempts asked for
  const ExchangeTally& tally;
  const BatchEnding& ending;
  PassRateMinimum minimum;
  int status = 0;
  std::string startTime;  // ISO 8601 with the offset, as the log writes it; empty if unknown
};

// The words of how the run ended: "completed", "stopped by signal 2", "no answer to the
// initialization message", "link failed: Wrong Com Port (68): /dev/ttyUSB0: reason".
std::string endingWords(const BatchEnding& ending);
// An outage in words: "at attempt 57, 12.301 s into the run: Device fault (25):
// /dev/ttyUSB0: device gone; on-line again after 3.214 s".
std::string outageWords(const BatchOutage& outage);
// The ending as one word for machines: completed, stopped, no-answer, link-failed.
std::string_view endingName(BatchEnd end);
// Whether the pass rate reached the minimum.
bool reachedMinimum(const BatchReport& report);
// The seconds of the run: going on-line and the attempts, monotonic.
double runSeconds(const BatchReport& report);

}  // namespace rs422
