// SPDX-License-Identifier: MIT
// Sleeps of the platform layer that a termination signal (SIGTERM, SIGHUP, SIGINT) ends at
// once, so that the program can unwind and restore the terminal.
//
//   awaitDescriptor       - sleeps until `fd` shows one of `events` or the deadline passes;
//                           the events that came, 0 at the deadline; throws
//                           TerminationRequest
//   awaitDescriptorOrSignal - the same, ended also by any other signal caught (a batch run's
//                           request to stop, a resize), so that its caller looks again at
//                           what it waits for
//   sleepUntil            - sleeps until the deadline; throws TerminationRequest
//   pollUntil             - tests `condition` every `interval` until it holds (true) or the
//                           deadline passes (false); throws TerminationRequest
//   sleepUnlessTerminated - sleeps until the deadline; false, at once, when a termination
//                           signal has come (for waits on the way out, which must not throw)
#pragma once

#include <chrono>
#include <functional>

namespace rs422 {

using WaitDeadline = std::chrono::steady_clock::time_point;

short awaitDescriptor(int fd, short events, WaitDeadline deadline);
struct DescriptorWait {
  short events = 0;          // that came; 0 at the deadline or on a signal
  bool interrupted = false;  // a signal caught ended it
};
DescriptorWait awaitDescriptorOrSignal(int fd, short events, WaitDeadline deadline);
void sleepUntil(WaitDeadline deadline);
bool pollUntil(const std::function<bool()>& condition, std::chrono::nanoseconds interval,
               WaitDeadline deadline);
bool sleepUnlessTerminated(WaitDeadline deadline);

}  // namespace rs422
