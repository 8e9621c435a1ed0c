// SPDX-License-Identifier: MIT
#include "link/on_line.hpp"

#include <algorithm>

#include "screen/form.hpp"
#include "session/recorder_notice.hpp"

namespace rs422 {

namespace {

// The shortest wait for data: the clock may report its next reading as due at once.
constexpr double kShortestWait = 0.00002;

bool portHasData(Context& ctx) {
  return guarded(ctx, [&] { return ctx.port.portHasData(); });
}

void settle(Context& ctx) {
  const float start = ctx.clock.secondsSinceMidnight();
  sleepUntilBeyond(ctx.clock, start, settlingSeconds(ctx.session.baudText));
}

}  // namespace

Text portSettingsText(const SessionState& s) {
  return s.portDevice + ":" + s.baudText + "," + s.parityLetter + "," + s.dataBitsText + ",1,RS,LF";
}

float settlingSeconds(std::string_view baudText) {
  if (baudText == "9600") return 0.1F;
  if (baudText == "4800") return 0.2F;
  if (baudText == "2400") return 0.3F;
  return 0.4F;
}

CollectedReply collectReply(Context& ctx) {
  SessionState& s = ctx.session;
  ctx.display.present(ctx.console, true);
  const float start = ctx.clock.secondsSinceMidnight();
  const double monotonicStart = ctx.clock.monotonicSeconds();
  // The clock's readings come in steps: the wait sleeps until data comes or until the first
  // reading beyond the limit, never a whole step past it.
  const float limitReading = firstReadingBeyond(start, kReplyLimitSeconds);
  while (!portHasData(ctx) && !(s.responseSeconds > kReplyLimitSeconds)) {
    const double untilLimit = ctx.clock.secondsUntilReading(limitReading);
    guarded(ctx, [&] { ctx.port.waitForData(std::max(untilLimit, kShortestWait)); });
    s.responseSeconds = elapsedSeconds(start, ctx.clock.secondsSinceMidnight());
  }
  s.responseSeconds = elapsedSeconds(start, ctx.clock.secondsSinceMidnight());
  const double monotonicSpan = ctx.clock.monotonicSeconds() - monotonicStart;
  if (!portHasData(ctx)) return {false, {}, monotonicSpan};
  settle(ctx);
  Text text = guarded(ctx, [&] { return ctx.port.readBytes(ctx.port.bytesWaiting()); });
  return {true, std::move(text), monotonicSpan};
}

LinkEvent goOnLine(Context& ctx) {
  SessionState& s = ctx.session;
  LinkEvent event;
  event.portSettings = portSettingsText(s);
  guarded(ctx, [&] { ctx.port.openPort(event.portSettings); });
  s.responseSeconds = 0.0F;
  guarded(ctx, [&] { ctx.port.sendText(s.initMessage); });
  event.sent = s.initMessage;
  const CollectedReply answer = collectReply(ctx);
  event.answered = answer.arrived;
  event.answer = answer.text;
  event.responseSeconds = answer.monotonicSeconds;
  if (answer.arrived) {
    s.replyReceived = -1.0F;
    s.onLine = 1;
  } else {
    s.replyReceived = 0.0F;
    ctx.port.closePort();
    s.onLine = 0;
  }
  return event;
}

void toggleOnLine(Context& ctx) {
  SessionState& s = ctx.session;
  LinkEvent event;
  if (s.onLine == 0) {
    event = goOnLine(ctx);
  } else {
    event.goingOnLine = false;
    event.portSettings = portSettingsText(s);
    ctx.port.closePort();
    s.onLine = 0;
  }
  showOnLineStatus(ctx);
  ctx.recorder.linkChanged(event);
  showRecorderNotice(ctx);
}

}  // namespace rs422
