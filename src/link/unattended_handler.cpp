// SPDX-License-Identifier: MIT
#include "link/unattended_handler.hpp"

#include "session/failure_words.hpp"

namespace rs422 {

// Records each failure before acting on it, so that those which throw are logged too. A device I/O
// error is counted and returns normally; the others leave by exception.
void UnattendedHandler::failed(const PlatformFailure& failure) {
  const Failure f = failure.failure();
  FailureEvent event = failureEvent(failure);
  event.linkClosed = f != Failure::deviceIoError && f != Failure::bufferOverflow;
  recorder_.failureHandled(event);
  if (f == Failure::deviceIoError) {
    ++ioErrors_;
    return;
  }
  if (f == Failure::bufferOverflow) throw ExchangeLost{failure};
  throw LinkLost{failure};
}

}  // namespace rs422
