// SPDX-License-Identifier: MIT
#include "link/exchange_record.hpp"

#include "platform/number_text.hpp"
#include "protocol/reply_interpretation.hpp"

namespace rs422 {

namespace {

// Builds log events from the session as an exchange left it, so both must be called before another
// exchange changes that state. The shared part, what was sent, received and measured, comes from
// measured; each public function then adds its verdict, error and shown time.
Text withoutFrame(Text text) {
  text.erase(0, text.find_first_not_of(' '));
  // A text of spaces is already empty here; npos + 1 wraps to 0 and the erase does nothing.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ExchangeEvent measured(const SessionState& s, const ReplyTiming& timing) {
  ExchangeEvent event;
  event.offLine = !timing.sent;
  // An off-line attempt records no message, though the session may hold one.
  if (timing.sent) event.sent = s.commandMessage;
  event.replied = s.replyReceived != 0.0F;
  if (event.replied) event.received = s.replyText;
  event.responseSeconds = timing.monotonicSeconds;
  return event;
}

}  // namespace

ExchangeEvent singleExchange(const SessionState& s, const ReplyTiming& timing) {
  ExchangeEvent event = measured(s, timing);
  event.test = TestKind::single;
  if (!event.replied) return event;
  event.errorCode = s.replyErrorCode;
  event.errorWords = s.replyErrorText;
  // The words decide, not the code: a reply with a code but no words is a pass.
  if (!s.replyErrorText.empty()) {
    event.verdict = Verdict::error;
  } else {
    event.verdict = Verdict::pass;
    event.shownResponseTime = withoutFrame(numberText(s.responseSeconds));
  }
  return event;
}

ExchangeEvent repeatExchange(const SessionState& s, const Attempt& attempt, std::int64_t number,
                             TestKind test) {
  ExchangeEvent event = measured(s, attempt.timing);
  event.test = test;
  event.attempt = number;
  event.verdict = attempt.verdict;
  if (!event.replied) return event;
  event.shownResponseTime = withoutFrame(pictureText("#.#####", s.responseSeconds));
  // The code is worked out from the reply itself, where the single test takes it from the session.
  event.errorCode = replyErrorCodeOf(s.protocolNumber, s.replyText);
  if (!event.errorCode.empty()) event.errorWords = Text(replyErrorWords(event.errorCode));
  return event;
}

}  // namespace rs422
