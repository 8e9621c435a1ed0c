// SPDX-License-Identifier: MIT
#include "batch/batch_run.hpp"

#include "app/error_recovery.hpp"
#include "link/attempt.hpp"
#include "link/exchange_record.hpp"
#include "link/on_line.hpp"
#include "platform/termination.hpp"
#include "protocol/message_framing.hpp"

namespace rs422 {

namespace {

// Thrown by the handler: the attempt in flight is lost, the run goes on.
struct AttemptLost {
  PlatformFailure failure;
};
// Thrown by the handler: the run ends.
struct LinkLost {
  PlatformFailure failure;
};

void takeNotice(Context& ctx, const BatchHooks& hooks) {
  const std::string notice = ctx.recorder.takeNotice();
  if (!notice.empty() && hooks.notice) hooks.notice(notice);
}

// The record of an attempt whose reply went with the bytes an overflow lost.
ExchangeEvent lostExchange(const SessionState& s, std::int64_t number) {
  ExchangeEvent event;
  event.test = TestKind::batch;
  event.attempt = number;
  event.sent = s.commandMessage;
  event.verdict = Verdict::fail;
  return event;
}

void runAttempts(Context& ctx, std::uint64_t count, BatchTally& tally, const BatchHooks& hooks,
                 BatchEnding& ending) {
  SessionState& s = ctx.session;
  prepareRun(s);
  const double start = ctx.clock.monotonicSeconds();
  while (tally.attempts < count) {
    if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
      ending.end = BatchEnd::stopped;
      ending.signal = signal;
      return;
    }
    const auto number = static_cast<std::int64_t>(tally.attempts + 1);
    ExchangeEvent event;
    try {
      event = repeatExchange(s, runAttempt(ctx), number, TestKind::batch);
      tally.count(event);
    } catch (const AttemptLost&) {
      event = lostExchange(s, number);
      tally.countLost();
    }
    tally.seconds = ctx.clock.monotonicSeconds() - start;
    ctx.recorder.exchanged(event);
    takeNotice(ctx, hooks);
    if (hooks.attemptEnded) hooks.attemptEnded(tally);
  }
  // A signal during the last attempt still asks for the status of a signal.
  if (const int signal = hooks.stopSignal ? hooks.stopSignal() : 0; signal != 0) {
    ending.end = BatchEnd::stopped;
    ending.signal = signal;
  }
}

}  // namespace

FailureHandler batchFailureHandler(BatchTally& tally) {
  return [&tally](Context& ctx, const PlatformFailure& failure) {
    ctx.session.errorNumber = failure.number();
    FailureEvent event = failureEvent(failure);
    event.linkClosed =
        failure.failure() != Failure::deviceIoError && failure.failure() != Failure::bufferOverflow;
    ctx.recorder.failureHandled(event);
    if (failure.failure() == Failure::deviceIoError) {
      ++tally.ioErrors;
      return;
    }
    if (failure.failure() == Failure::bufferOverflow) throw AttemptLost{failure};
    throw LinkLost{failure};
  };
}

BatchEnding runBatch(Context& ctx, std::uint64_t count, BatchTally& tally,
                     const BatchHooks& hooks) {
  BatchEnding ending;
  buildInitMessage(ctx);
  buildCommandMessage(ctx);
  buildExpectedReply(ctx.session);  // the summary shows it also when the port does not open
  try {
    try {
      const LinkEvent link = goOnLine(ctx);
      ctx.recorder.linkChanged(link);
      takeNotice(ctx, hooks);
      ending.wentOnLine = link.answered;
      // A signal that came while going on-line ends the run as a signal, answer or not.
      ending.signal = hooks.stopSignal ? hooks.stopSignal() : 0;
      if (ending.signal != 0) ending.end = BatchEnd::stopped;
      if (!link.answered && ending.signal == 0) ending.end = BatchEnd::notAnswered;
    } catch (const AttemptLost& lost) {
      // The answer to the initialization went with the bytes that an overflow lost.
      throw LinkLost{lost.failure};
    }
    if (ending.end == BatchEnd::completed) runAttempts(ctx, count, tally, hooks, ending);
  } catch (const LinkLost& lost) {
    ending.end = BatchEnd::linkFailed;
    ending.failure = lost.failure;
  } catch (const TerminationRequest& request) {
    // A second signal: the exchange in flight is abandoned, what ran is reported.
    ending.end = BatchEnd::stopped;
    ending.signal = request.signal;
  }
  takeNotice(ctx, hooks);
  ctx.port.closePort();
  ctx.session.onLine = 0;
  return ending;
}

}  // namespace rs422
