// SPDX-License-Identifier: MIT
#include "link/exchange_event.hpp"

#include "platform/number_text.hpp"
#include "protocol/reply_interpretation.hpp"

namespace rs422 {

namespace {

Text withoutFrame(Text text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

ExchangeEvent exchangeEvent(TestKind test, std::int64_t attempt, const Text& sent,
                            const ExchangeOutcome& outcome) {
  ExchangeEvent event;
  event.test = test;
  event.attempt = attempt;
  event.sent = sent;
  event.replied = outcome.replied;
  event.responseSeconds = outcome.firstByteSeconds;
  event.verdict = outcome.verdict;
  if (!event.replied) return event;
  event.received = outcome.reply;
  event.errorCode = outcome.errorCode;
  if (!event.errorCode.empty()) event.errorWords = Text(replyErrorWords(event.errorCode));
  // The single test shows its response time after a pass only, in the number's own form;
  // the repeated test and a batch run after every reply, to five decimals.
  if (test != TestKind::single) {
    event.shownResponseTime = withoutFrame(pictureText("#.#####", outcome.responseSeconds));
  } else if (event.verdict == Verdict::pass) {
    event.shownResponseTime = withoutFrame(numberText(outcome.responseSeconds));
  }
  return event;
}

ExchangeEvent offLineExchange(TestKind test, std::int64_t attempt) {
  ExchangeEvent event;
  event.test = test;
  event.attempt = attempt;
  event.offLine = true;
  return event;
}

}  // namespace rs422
