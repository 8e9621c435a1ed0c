// SPDX-License-Identifier: MIT
// The time-of-day clock of the machine: the local time of day read once at start, carried
// on by CLOCK_MONOTONIC, finer than the PC's 1/18.2 s steps. Its sleep ends at once on SIGTERM,
// SIGHUP or SIGINT with TerminationRequest.
#pragma once

#include "platform/time_of_day_clock.hpp"

namespace rs422 {

// Seconds on CLOCK_MONOTONIC.
double monotonicNow();
ClockSources systemClockSources();

class SystemClock final : public TimeOfDayClock {
 public:
  SystemClock() : TimeOfDayClock(systemClockSources()) {}
};

}  // namespace rs422
