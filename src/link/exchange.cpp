// SPDX-License-Identifier: MIT
#include "link/exchange.hpp"

#include <algorithm>

#include "link/verdict.hpp"
#include "protocol/reply_interpretation.hpp"

namespace rs422 {

namespace {

// The shortest wait for data: the clock may report its next reading as due at once.
constexpr double kShortestWait = 0.00002;

}  // namespace

float settlingSeconds(std::string_view baudText) {
  if (baudText == "9600") return 0.1F;
  if (baudText == "4800") return 0.2F;
  if (baudText == "2400") return 0.3F;
  return 0.4F;
}

namespace {

// Bytes waiting before a send: an earlier exchange's, discarded.
void discardWaiting(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                    const ExchangeRequest& request) {
  if (guarded(handler, [&] { return port.bytesWaiting(); }) == 0) return;
  LateBytes late;
  late.bytes = guarded(handler, [&] { return port.readBytes(port.bytesWaiting()); });
  late.beforeSend = true;
  if (request.previousSendSeconds >= 0.0) {
    late.firstByteSeconds = clock.monotonicSeconds() - request.previousSendSeconds;
  }
  handler.lateBytes(late);
}

// After a missing reply: a reply that comes within the grace is late, read and discarded.
void listenForLateReply(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                        const ExchangeRequest& request, double sentSeconds) {
  const double graceEnd = clock.monotonicSeconds() + request.lateGraceSeconds;
  const auto hasData = [&] { return guarded(handler, [&] { return port.portHasData(); }); };
  while (!hasData()) {
    const double left = graceEnd - clock.monotonicSeconds();
    if (left <= 0.0) return;
    guarded(handler, [&] { port.waitForData(std::max(left, kShortestWait)); });
  }
  LateBytes late;
  late.firstByteSeconds = clock.monotonicSeconds() - sentSeconds;
  sleepUntilBeyond(clock, clock.secondsSinceMidnight(), request.settlingSeconds);
  late.bytes = guarded(handler, [&] { return port.readBytes(port.bytesWaiting()); });
  handler.lateBytes(late);
}

}  // namespace

ExchangeOutcome runExchange(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                            const ExchangeRequest& request) {
  ExchangeOutcome outcome;
  discardWaiting(port, clock, handler, request);
  guarded(handler, [&] { port.sendText(request.message); });
  // Timed from just after the send, whatever the front end does before it waits.
  const float start = clock.secondsSinceMidnight();
  const double monotonicStart = clock.monotonicSeconds();
  outcome.sentSeconds = monotonicStart;
  handler.replyAwaited();
  const auto hasData = [&] { return guarded(handler, [&] { return port.portHasData(); }); };
  // The clock's readings come in steps: the wait sleeps until data comes or until the first
  // reading beyond the limit, never a whole step past it.
  const float limitReading = firstReadingBeyond(start, request.replyLimitSeconds);
  const auto stopped = [&request] { return request.stopSignal && request.stopSignal() != 0; };
  while (!hasData() && !(outcome.responseSeconds > request.replyLimitSeconds) && !stopped()) {
    const double untilLimit = clock.secondsUntilReading(limitReading);
    guarded(handler, [&] { port.waitForData(std::max(untilLimit, kShortestWait)); });
    outcome.responseSeconds = elapsedSeconds(start, clock.secondsSinceMidnight());
  }
  outcome.responseSeconds = elapsedSeconds(start, clock.secondsSinceMidnight());
  outcome.firstByteSeconds = clock.monotonicSeconds() - monotonicStart;
  if (hasData()) {
    sleepUntilBeyond(clock, clock.secondsSinceMidnight(), request.settlingSeconds);
    outcome.reply = guarded(handler, [&] { return port.readBytes(port.bytesWaiting()); });
    outcome.replied = true;
    outcome.errorCode = replyErrorCodeOf(request.protocolNumber, outcome.reply);
  } else if (request.lateGraceSeconds > 0.0F && !stopped()) {
    listenForLateReply(port, clock, handler, request, monotonicStart);
  }
  outcome.verdict = judgeReply(request.test, outcome.replied, outcome.reply, outcome.errorCode,
                               request.expectedReply);
  return outcome;
}

}  // namespace rs422
