// SPDX-License-Identifier: MIT
#include "platform/posix/signal_aware_wait.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/posix/termination_signal.hpp"
#include "platform/termination.hpp"

namespace rs422 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The waking signals blocked from the check of the flag until ppoll unblocks them atomically,
// so that one arriving in between still ends the sleep; the mask is put back on every way out.
class WakingSignalsBlocked {
 public:
  WakingSignalsBlocked() {
    const sigset_t waking = wakingSignals();
    pthread_sigmask(SIG_BLOCK, &waking, &previous_);
  }
  ~WakingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  WakingSignalsBlocked(const WakingSignalsBlocked&) = delete;
  WakingSignalsBlocked& operator=(const WakingSignalsBlocked&) = delete;
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

timespec timespecOf(SteadyClock::duration span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
  const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds);
  return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(rest.count())};
}

// Sleeps on `fd` (none when -1) until `events`, the deadline or a termination signal, or
// with `endOnSignal` any signal caught. What came; nothing when a termination signal has.
std::optional<DescriptorWait> waitOn(int fd, short events, WaitDeadline deadline,
                                     bool endOnSignal = false) {
  const WakingSignalsBlocked blocked;
  for (;;) {
    if (pendingTerminationSignal() != 0) return std::nullopt;
    const timespec timeout =
        timespecOf(std::max(deadline - SteadyClock::now(), SteadyClock::duration::zero()));
    pollfd descriptor{fd, events, 0};
    const nfds_t count = fd >= 0 ? 1 : 0;
    const int ready = ::ppoll(&descriptor, count, &timeout, &blocked.previous());
    if (ready > 0) return DescriptorWait{descriptor.revents, false};
    if (ready == 0) return DescriptorWait{};
    if (errno == EINTR) {
      // A signal: the flag is looked at again, and the caller asked to, told of it.
      if (endOnSignal && pendingTerminationSignal() == 0) return DescriptorWait{0, true};
      continue;
    }
    // ppoll itself failed (out of memory): sleep the time out plainly rather than spin.
    ::nanosleep(&timeout, nullptr);
    return DescriptorWait{};
  }
}

[[noreturn]] void throwTermination() {
  throw TerminationRequest{pendingTerminationSignal()};
}

}  // namespace

short awaitDescriptor(int fd, short events, WaitDeadline deadline) {
  const std::optional<DescriptorWait> came = waitOn(fd, events, deadline);
  if (!came) throwTermination();
  return came->events;
}

DescriptorWait awaitDescriptorOrSignal(int fd, short events, WaitDeadline deadline) {
  const std::optional<DescriptorWait> came = waitOn(fd, events, deadline, true);
  if (!came) throwTermination();
  return *came;
}

void sleepUntil(WaitDeadline deadline) {
  if (!waitOn(-1, 0, deadline)) throwTermination();
}

bool pollUntil(const std::function<bool()>& condition, std::chrono::nanoseconds interval,
               WaitDeadline deadline) {
  while (!condition()) {
    const WaitDeadline now = SteadyClock::now();
    if (now >= deadline) return false;
    sleepUntil(std::min(now + interval, deadline));
  }
  return true;
}

bool sleepUnlessTerminated(WaitDeadline deadline) {
  return waitOn(-1, 0, deadline).has_value();
}

}  // namespace rs422
