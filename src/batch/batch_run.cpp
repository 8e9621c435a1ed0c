// SPDX-License-Identifier: MIT
#include "batch/batch_run.hpp"

#include "link/exchange_event.hpp"
#include "link/on_line.hpp"
#include "link/unattended_handler.hpp"
#include "platform/termination.hpp"
#include "session/failure_words.hpp"
#include "session/session_messages.hpp"

namespace rs422 {

namespace {

// The handler of an unattended run, whose overflow loses the attempt in flight (a failure),
// and which logs late bytes with the attempt they followed.
class BatchExchangeHandler final : public UnattendedHandler {
 public:
  BatchExchangeHandler(EventRecorder& recorder, ExchangeTally& tally)
      : UnattendedHandler(recorder, tally.ioErrors), tally_(tally) {}

  // Late bytes: counted, and logged with the attempt they followed.
  void lateBytes(const LateBytes& late) override {
    ++tally_.lateReplies;
    LateEvent event;
    event.test = TestKind::batch;
    event.attempt = late.beforeSend ? attempt_ - 1 : attempt_;
    event.bytes = late.bytes;
    event.beforeSend = late.beforeSend;
    event.firstByteSeconds = late.firstByteSeconds;
    recorder().lateReplied(event);
  }
  // The attempt whose exchange runs next (0: the initialization message).
  void beginAttempt(std::int64_t attempt) { attempt_ = attempt; }

 private:
  ExchangeTally& tally_;
  std::int64_t attempt_ = 0;
};

void takeNotice(EventRecorder& recorder, const BatchHooks& hooks) {
  const std::string notice = recorder.takeNotice();
  if (!notice.empty() && hooks.notice) hooks.notice(notice);
}

// The record of an attempt whose reply went with the bytes an overflow lost.
ExchangeEvent lostExchange(const Text& sent, std::int64_t number) {
  ExchangeEvent event;
  event.test = TestKind::batch;
  event.attempt = number;
  event.sent = sent;
  event.verdict = Verdict::fail;
  return event;
}

OutageEvent outageEvent(const BatchOutage& outage) {
  return {outage.attempt, outage.startSeconds, outage.seconds, failureEvent(outage.failure),
          outage.recovered};
}

// The wait of an outage; whether the run goes on. The outage, however it ended, is kept and
// logged.
bool outlastOutage(const BatchLink& link, const LinkToRestore& restore, const BatchHooks& hooks,
                   BatchOutage outage, double runStart, BatchEnding& ending) {
  const double began = link.clock.monotonicSeconds();
  const LinkWaitEnd waited = awaitLink(restore, *hooks.reconnectSeconds, hooks.stopSignal);
  outage.seconds = link.clock.monotonicSeconds() - began;
  outage.startSeconds = began - runStart;
  outage.recovered = waited.end == LinkWait::onLine;
  ending.outages.push_back(outage);
  link.recorder.outageEnded(outageEvent(outage));
  switch (waited.end) {
    case LinkWait::onLine:
      return true;
    case LinkWait::stopped:
      ending.end = BatchEnd::stopped;
      ending.signal = waited.signal;
      return false;
    case LinkWait::timedOut:
      ending.end = BatchEnd::linkFailed;
      ending.failure = outage.failure;
      return false;
    case LinkWait::failed:
      ending.end = BatchEnd::linkFailed;
      ending.failure = waited.failure;
      link.recorder.failureHandled(failureEvent(*waited.failure));
      return false;
  }
  return false;
}

void runAttempts(const BatchLink& link, BatchExchangeHandler& handler, ExchangeRequest request,
                 const LinkToRestore& restore, std::uint64_t count, ExchangeTally& tally,
                 const BatchHooks& hooks, BatchEnding& ending) {
  const double start = link.clock.monotonicSeconds();
  while (tally.attempts < count) {
    if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
      ending.end = BatchEnd::stopped;
      ending.signal = signal;
      return;
    }
    const auto number = static_cast<std::int64_t>(tally.attempts + 1);
    handler.beginAttempt(number);
    ExchangeEvent event;
    try {
      const ExchangeOutcome outcome = runExchange(link.port, link.clock, handler, request);
      request.previousSendSeconds = outcome.sentSeconds;
      event = exchangeEvent(TestKind::batch, number, request.message, outcome);
      event.portSettings = restore.portSettings;
      tally.count(event);
      if (event.verdict == Verdict::fail && event.replied) {
        ending.lastFailedReply = event.received;
        ending.lastFailedAttempt = tally.attempts;
      }
    } catch (const ExchangeLost&) {
      event = lostExchange(request.message, number);
      event.portSettings = restore.portSettings;
      tally.countLost();
    } catch (const LinkLost& lost) {
      if (!hooks.reconnectSeconds || !mendsByReconnect(lost.failure.failure())) throw;
      // The attempt in flight went with the link: a failure.
      tally.countLost();
      tally.seconds = link.clock.monotonicSeconds() - start;
      link.recorder.exchanged(lostExchange(request.message, number));
      takeNotice(link.recorder, hooks);
      if (hooks.attemptEnded) hooks.attemptEnded(tally);
      const bool goesOn =
          outlastOutage(link, restore, hooks, {number, 0, 0, lost.failure, false}, start, ending);
      tally.seconds = link.clock.monotonicSeconds() - start;
      takeNotice(link.recorder, hooks);
      if (!goesOn) return;
      continue;
    }
    tally.seconds = link.clock.monotonicSeconds() - start;
    link.recorder.exchanged(event);
    takeNotice(link.recorder, hooks);
    if (hooks.attemptEnded) hooks.attemptEnded(tally);
  }
  // A signal during the last attempt still asks for the status of a signal.
  if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
    ending.end = BatchEnd::stopped;
    ending.signal = signal;
  }
}

// Going on-line in at most `tries` tries, each logged: a try opens the port, sends the
// initialization message and collects the answer, and closes the port again when none came
// or an overflow took it. False when the run is to end: no answer (a last try lost to an
// overflow ends it as the overflow), or a signal between tries.
bool goOnLineTrying(const BatchLink& link, ExchangeHandler& handler, const SessionState& s,
                    int tries, const BatchHooks& hooks, BatchEnding& ending) {
  const double start = link.clock.monotonicSeconds();
  const Text portSettings = portSettingsText(s);
  std::optional<PlatformFailure> lost;
  for (int attempt = 1; attempt <= tries; ++attempt) {
    if (attempt > 1) {
      if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
        ending.end = BatchEnd::stopped;
        ending.signal = signal;
        return false;
      }
    }
    ending.onLineTries = attempt;
    LinkEvent event;
    lost.reset();
    try {
      event = goOnLine(link.port, link.clock, handler, portSettings, s.initMessage,
                       settlingSeconds(s.baudText), hooks.stopSignal)
                  .event;
    } catch (const ExchangeLost& overflow) {
      lost = overflow.failure;
      // The answer went with the bytes that an overflow lost.
      link.port.closePort();
      event.portSettings = portSettings;
      event.sent = s.initMessage;
    }
    ending.onLineSeconds = link.clock.monotonicSeconds() - start;
    link.recorder.linkChanged(event);
    takeNotice(link.recorder, hooks);
    ending.wentOnLine = event.answered;
    // A signal that came while going on-line ends the run as a signal, answer or not.
    if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
      ending.end = BatchEnd::stopped;
      ending.signal = signal;
      return false;
    }
    if (event.answered) return true;
  }
  ending.end = lost ? BatchEnd::linkFailed : BatchEnd::notAnswered;
  ending.failure = lost;
  return false;
}

}  // namespace

BatchEnding runBatch(const BatchLink& link, SessionState& s, std::uint64_t count, int initTries,
                     ExchangeTally& tally, const BatchHooks& hooks) {
  BatchEnding ending;
  storeInitMessage(s);
  storeCommandMessage(s);
  buildExpectedReply(s);  // the summary shows it also when the port does not open
  BatchExchangeHandler handler(link.recorder, tally);
  try {
    if (goOnLineTrying(link, handler, s, initTries, hooks, ending)) {
      ExchangeRequest request{s.commandMessage, settlingSeconds(s.baudText), TestKind::batch,
                              s.protocolNumber, s.expectedReply};
      request.lateGraceSeconds = link.lateGraceSeconds;
      const Text portSettings = portSettingsText(s);
      const LinkToRestore restore{link.port,    link.clock,    link.recorder,
                                  portSettings, s.initMessage, settlingSeconds(s.baudText)};
      runAttempts(link, handler, request, restore, count, tally, hooks, ending);
    }
  } catch (const LinkLost& lost) {
    ending.end = BatchEnd::linkFailed;
    ending.failure = lost.failure;
  } catch (const TerminationRequest& request) {
    // A second signal: the exchange in flight is abandoned, what ran is reported.
    ending.end = BatchEnd::stopped;
    ending.signal = request.signal;
  }
  takeNotice(link.recorder, hooks);
  link.port.closePort();
  return ending;
}

}  // namespace rs422
