// SPDX-License-Identifier: MIT
#include "platform/posix/system_clock.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/posix/signal_aware_wait.hpp"

namespace rs422 {

namespace {

// Gives the clock its three sources: local time of day, monotonic seconds and a sleep that signals
// can end. A local time of 13:30:15.5 reads as 48615.5.
double localSecondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

// Ends at once on a termination signal (TerminationRequest), like every other wait.
void sleepSeconds(double seconds) {
  // A longer request returns after one day, which keeps the conversion to clock ticks from
  // overflowing.
  constexpr double kLongestSleep = 86400.0;
  const double bounded = std::clamp(seconds, 0.0, kLongestSleep);  // NaN fails the test below
  if (!(bounded > 0.0)) return;
  // Rounded up, so that a fraction of a tick still sleeps and the deadline is not early.
  const auto span = std::chrono::ceil<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(bounded));
  sleepUntil(std::chrono::steady_clock::now() + span);
}

}  // namespace

double monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ClockSources systemClockSources() {
  return {localSecondsSinceMidnight, monotonicNow, sleepSeconds};
}

}  // namespace rs422
