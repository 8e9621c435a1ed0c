#include "link/on_line.hpp"

#include <algorithm>

#include "screen/form.hpp"

namespace rs422 {

namespace {

// The shortest sleep of a wait whose limit the clock has not yet passed: the clock's
// readings come in steps, so a wait can end a little after its nominal time.
constexpr double kShortestSleep = 0.0002;

bool portHasData(Context& ctx) {
  return guarded(ctx, [&] { return ctx.port.portHasData(); });
}

void settle(Context& ctx) {
  const float seconds = settlingSeconds(ctx.session.baudText);
  const float start = ctx.clock.secondsSinceMidnight();
  for (;;) {
    const float elapsed = elapsedSeconds(start, ctx.clock.secondsSinceMidnight());
    if (elapsed > seconds) return;
    ctx.clock.sleepFor(std::max(static_cast<double>(seconds - elapsed), kShortestSleep));
  }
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
  while (!portHasData(ctx) && !(s.responseSeconds > kReplyLimitSeconds)) {
    const double remaining = kReplyLimitSeconds - s.responseSeconds;
    guarded(ctx, [&] { ctx.port.waitForData(std::max(remaining, kShortestSleep)); });
    s.responseSeconds = elapsedSeconds(start, ctx.clock.secondsSinceMidnight());
  }
  s.responseSeconds = elapsedSeconds(start, ctx.clock.secondsSinceMidnight());
  if (!portHasData(ctx)) return {};
  settle(ctx);
  Text text = guarded(ctx, [&] { return ctx.port.readBytes(ctx.port.bytesWaiting()); });
  return {true, std::move(text)};
}

void toggleOnLine(Context& ctx) {
  SessionState& s = ctx.session;
  if (s.onLine == 0) {
    const Text settings = portSettingsText(s);
    guarded(ctx, [&] { ctx.port.openPort(settings); });
    s.responseSeconds = 0.0F;
    guarded(ctx, [&] { ctx.port.sendText(s.initMessage); });
    const CollectedReply answer = collectReply(ctx);
    if (answer.arrived) {
      s.replyReceived = -1.0F;
      s.onLine = 1;
    } else {
      s.replyReceived = 0.0F;
      ctx.port.closePort();
      s.onLine = 0;
    }
  } else {
    ctx.port.closePort();
    s.onLine = 0;
  }
  showOnLineStatus(ctx);
}

}  // namespace rs422
