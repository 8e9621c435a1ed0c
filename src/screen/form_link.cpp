// SPDX-License-Identifier: MIT
#include "screen/form_link.hpp"

#include "link/on_line.hpp"
#include "screen/form.hpp"
#include "session/recorder_notice.hpp"

namespace rs422 {

namespace {

// The first moment of the wait for a reply, before the screen is drawn.
constexpr double kCommandLeavesSeconds = 0.0001;

LinkEvent goOnLineFromForm(Context& ctx) {
  SessionState& s = ctx.session;
  FormExchangeHandler handler(ctx);
  s.responseSeconds = 0.0F;
  const OnLineOutcome outcome = goOnLine(ctx.port, ctx.clock, handler, portSettingsText(s),
                                         s.initMessage, settlingSeconds(s.baudText));
  s.responseSeconds = outcome.responseSeconds;
  s.replyReceived = outcome.event.answered ? -1.0F : 0.0F;
  s.onLine = outcome.event.answered ? 1 : 0;
  s.openPortSettings = outcome.event.answered ? outcome.event.portSettings : Text();
  s.lastSendSeconds = -1.0;  // the initialization message: attempt 0
  s.lastAttempt = 0;
  return outcome.event;
}

}  // namespace

void FormExchangeHandler::lateBytes(const LateBytes& late) {
  const SessionState& s = ctx_.session;
  if (lateCount_ != nullptr) ++*lateCount_;
  LateEvent event;
  event.test = late.beforeSend ? (s.lastWasRepeat ? TestKind::repeat : TestKind::single) : test_;
  event.attempt = late.beforeSend ? s.lastAttempt : attempt_;
  event.bytes = late.bytes;
  event.beforeSend = late.beforeSend;
  event.firstByteSeconds = late.firstByteSeconds;
  ctx_.recorder.lateReplied(event);
}

// A pseudo-terminal, and the USB serial drivers that work as it does, hand the command on
// from a kernel worker that tends to wait for this processor: drawn first, the screen would
// hold the command back. The wait ends at once when a reply comes.
void FormExchangeHandler::replyAwaited() {
  if (commandFirst_) guarded(*this, [&] { ctx_.port.waitForData(kCommandLeavesSeconds); });
  drawPending();
  ctx_.display.present(ctx_.console, true);
}

void toggleOnLine(Context& ctx) {
  SessionState& s = ctx.session;
  LinkEvent event;
  if (s.onLine == 0) {
    event = goOnLineFromForm(ctx);
  } else {
    event.goingOnLine = false;
    event.portSettings = s.openPortSettings.empty() ? portSettingsText(s) : s.openPortSettings;
    ctx.port.closePort();
    s.onLine = 0;
  }
  showOnLineStatus(ctx);
  ctx.recorder.linkChanged(event);
  showRecorderNotice(ctx);
}

std::optional<ExchangeOutcome> exchangeCommand(Context& ctx, TestKind test, std::int64_t attempt,
                                               std::uint64_t* lateCount,
                                               std::function<void()> drawing) {
  SessionState& s = ctx.session;
  if (s.onLine == 0) {
    if (drawing) drawing();
    ctx.console.moveCursor(22, 5);
    ctx.console.setColour(14, 1);
    ctx.console.writeLine("Error: 7K2T is Off-Line");
    ctx.console.moveCursor(23, 5);
    ctx.console.writeLine("Press any key to continue");
    s.replyReceived = 0.0F;
    return std::nullopt;
  }
  s.responseSeconds = 0.0F;
  s.replyText.clear();
  FormExchangeHandler handler(ctx, test, attempt, lateCount, std::move(drawing));
  ExchangeRequest request{s.commandMessage, settlingSeconds(s.baudText), test, s.protocolNumber,
                          s.expectedReply};
  request.lateGraceSeconds = kLateGraceSeconds;
  request.previousSendSeconds = s.lastSendSeconds;
  ExchangeOutcome outcome = runExchange(ctx.port, ctx.clock, handler, request);
  s.lastSendSeconds = outcome.sentSeconds;
  s.lastAttempt = attempt;
  s.lastWasRepeat = test == TestKind::repeat;
  s.replyText = outcome.reply;
  s.replyReceived = outcome.replied ? -1.0F : 0.0F;
  s.responseSeconds = outcome.responseSeconds;
  return outcome;
}

}  // namespace rs422
