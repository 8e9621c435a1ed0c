// SPDX-License-Identifier: MIT
#include "link/exchange_tally.hpp"

namespace rs422 {

// Sorts each finished attempt into one verdict count, so attempts stays the sum of passes,
// failures and noReplies.
void ExchangeTally::count(const ExchangeEvent& attempt) {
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
  // Counted apart from the verdict, so a passing reply that carries a code appears here as well.
  if (!attempt.errorCode.empty()) ++errorReplies[attempt.errorCode];
  if (attempt.replied) responses.add(microsecondsOf(attempt.responseSeconds));
}

// Adds no response time, since there is no complete reply to measure.
void ExchangeTally::countLost() {
  ++attempts;
  ++failures;
  ++overflows;
}

RepeatEndEvent repeatEnd(const ExchangeTally& t, Text shownPassRate) {
  // Values are matched by position and must keep the event's field order.
  return {static_cast<std::int64_t>(t.attempts),
          static_cast<std::int64_t>(t.passes),
          static_cast<std::int64_t>(t.failures),
          static_cast<std::int64_t>(t.noReplies),
          static_cast<std::int64_t>(t.lateReplies),
          std::move(shownPassRate),
          t.responses.summary(),
          {}};
}

}  // namespace rs422
