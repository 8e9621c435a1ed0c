// SPDX-License-Identifier: MIT
#include "batch/batch_tally.hpp"

namespace rs422 {

// An attempt raises exactly one of passes, noReplies and failures, beside any error code and
// response time. An attempt lost to an overflow has no event, so countLost books it as a failure.
void BatchTally::count(const ExchangeEvent& attempt) {
  ++attempts;
  switch (attempt.verdict) {
    case Verdict::pass:
      ++passes;
      break;
    case Verdict::noReply:
      ++noReplies;
      break;
    case Verdict::fail:
    case Verdict::error:
      ++failures;
      break;
  }
  if (!attempt.errorCode.empty()) ++errorReplies[attempt.errorCode];
  if (attempt.replied) responses.add(microsecondsOf(attempt.responseSeconds));
}

void BatchTally::countLost() {
  ++attempts;
  ++failures;
  ++overflows;
}

}  // namespace rs422
