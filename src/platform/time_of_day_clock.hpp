// SPDX-License-Identifier: MIT
// Seconds since midnight of local time, counted on a monotonic clock from the time of day
// read once at start: an NTP step or a change of daylight saving time moves the wall clock,
// not the waits and response times measured with these readings.
//
//   ClockSources    - where the time comes from: the wall's local time of day (read once),
//                     a monotonic clock, and a sleep
//   TimeOfDayClock  - the Clock on those sources
#pragma once

#include <functional>

#include "platform/clock.hpp"

namespace rs422 {

struct ClockSources {
  std::function<double()> wallSecondsSinceMidnight;
  std::function<double()> monotonicSeconds;
  std::function<void(double)> sleep;
};

class TimeOfDayClock : public Clock {
 public:
  explicit TimeOfDayClock(ClockSources sources);

  float secondsSinceMidnight() override;
  double monotonicSeconds() override;
  double secondsUntilReading(float reading) override;
  void sleepFor(double seconds) override;

 private:
  ClockSources sources_;
  double offset_;  // wall seconds since midnight minus monotonic seconds, at the start
};

}  // namespace rs422
