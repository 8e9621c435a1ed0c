// SPDX-License-Identifier: MIT
#include "batch/batch_reconnect.hpp"

#include <algorithm>

namespace rs422 {

namespace {

constexpr double kTrySeconds = 0.1;

// The tries of the wait fail quietly: only the outage that they end goes to the log. A device
// I/O error while going on-line is read again, as everywhere.
class QuietHandler final : public ExchangeHandler {
 public:
  void failed(const PlatformFailure& failure) override {
    if (failure.failure() == Failure::deviceIoError) return;
    throw failure;
  }
};

// A device on its way back: the node not there yet, there but not yet ours to open (udev sets
// its permissions after it appears), or gone again at once.
bool keepsWaiting(Failure failure) {
  return mendsByReconnect(failure) || failure == Failure::permissionDenied;
}

}  // namespace

bool mendsByReconnect(Failure failure) {
  return failure == Failure::deviceFault || failure == Failure::deviceUnavailable;
}

LinkWaitEnd awaitLink(const LinkToRestore& link, double seconds,
                      const std::function<int()>& stopSignal) {
  QuietHandler quiet;
  link.port.closePort();
  const double deadline = link.clock.monotonicSeconds() + seconds;
  for (;;) {
    if (const int signal = stopSignal ? stopSignal() : 0; signal != 0) {
      return {LinkWait::stopped, std::nullopt, signal};
    }
    try {
      const OnLineOutcome onLine = goOnLine(link.port, link.clock, quiet, link.portSettings,
                                            link.initMessage, link.settlingSeconds, stopSignal);
      if (onLine.event.answered) {
        link.recorder.linkChanged(onLine.event);
        return {LinkWait::onLine, std::nullopt, 0};
      }
    } catch (const PlatformFailure& failure) {
      link.port.closePort();
      if (!keepsWaiting(failure.failure())) return {LinkWait::failed, failure, 0};
    }
    const double now = link.clock.monotonicSeconds();
    if (now >= deadline) return {LinkWait::timedOut, std::nullopt, 0};
    link.clock.sleepFor(std::min(kTrySeconds, deadline - now));
  }
}

}  // namespace rs422
