// SPDX-License-Identifier: MIT
// The time-of-day clock of a Windows machine: the local time of day read once at start,
// carried on by the performance counter, finer than the PC's 1/18.2 s steps. While it lives
// the system's timer runs at 1 ms, so that sleeps and timed waits end close to their time.
#pragma once

#include "platform/time_of_day_clock.hpp"

namespace rs422 {

ClockSources windowsClockSources();

class WindowsClock final : public TimeOfDayClock {
 public:
  WindowsClock();
  ~WindowsClock() override;
  WindowsClock(const WindowsClock&) = delete;
  WindowsClock& operator=(const WindowsClock&) = delete;
};

}  // namespace rs422
