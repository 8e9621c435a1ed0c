// SPDX-License-Identifier: MIT
#include "batch/batch_report.hpp"

#include <cstdio>

#include "session/failure_words.hpp"

namespace rs422 {

// Words and figures derived from a batch run's ending and tally, shared by its reports.
// outageWords and endingWords describe a failure alike, as its words, its number in brackets and
// its detail, while endingName gives the fixed word that the JSON summary writes as outcome. The
// functions only read what they are given.
std::string outageWords(const BatchOutage& outage) {
  char times[96];
  std::snprintf(times, sizeof times, "%.3f s into the run", outage.startSeconds);
  char lasted[96];
  std::snprintf(lasted, sizeof lasted,
                outage.recovered ? "on-line again after %.3f s" : "not back after %.3f s",
                outage.seconds);
  const PlatformFailure& failure = outage.failure;
  return "at attempt " + std::to_string(outage.attempt) + ", " + times + ": " +
         failureEvent(failure).words + " (" + std::to_string(failure.number()) +
         "): " + failure.detail() + "; " + lasted;
}

std::string endingWords(const BatchEnding& ending) {
  switch (ending.end) {
    case BatchEnd::completed:
      break;
    case BatchEnd::stopped:
      return "stopped by signal " + std::to_string(ending.signal);
    case BatchEnd::notAnswered:
      return "no answer to the initialization message";
    case BatchEnd::linkFailed: {
      // Needs the failure to be set: runBatch and its helpers store one whenever they end a run as
      // linkFailed.
      const PlatformFailure& failure = *ending.failure;
      return "link failed: " + failureEvent(failure).words + " (" +
             std::to_string(failure.number()) + "): " + failure.detail();
    }
  }
  return "completed";
}

std::string_view endingName(BatchEnd end) {
  switch (end) {
    case BatchEnd::completed:
      break;
    case BatchEnd::stopped:
      return "stopped";
    case BatchEnd::notAnswered:
      return "no-answer";
    case BatchEnd::linkFailed:
      return "link-failed";
  }
  return "completed";
}

// The two spans don't overlap: the tally's clock starts after going on-line, and it includes the
// waits of outages. 0.4 s and 12.1 s give 12.5 s.
double runSeconds(const BatchReport& report) {
  return report.ending.onLineSeconds + report.tally.seconds;
}

bool reachedMinimum(const BatchReport& report) {
  return meetsMinimum(report.tally.passes, report.tally.attempts, report.minimum);
}

}  // namespace rs422
