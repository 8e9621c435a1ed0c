// SPDX-License-Identifier: MIT
// A clock that moves only when the program sleeps or a test moves it. Its readings come
// from the program's own time-of-day clock on fake sources: a monotonic time, and a wall
// clock that a test can step, as NTP or a change of daylight saving time steps a real one.
#pragma once

#include <vector>

#include "platform/time_of_day_clock.hpp"

namespace rs422::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 36000.0)
      : now_(start),
        clock_({[this] { return wallSecondsSinceMidnight(); }, [this] { return now_; },
                [this](double seconds) { now_ += seconds; }}) {}
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  float secondsSinceMidnight() override { return clock_.secondsSinceMidnight(); }
  double monotonicSeconds() override { return clock_.monotonicSeconds(); }
  double secondsUntilReading(float reading) override { return clock_.secondsUntilReading(reading); }
  void sleepFor(double seconds) override { clock_.sleepFor(seconds); }

  // Monotonic seconds: 36000 (10:00) at the start unless the test chose another.
  double now() const { return now_; }
  void advanceTo(double time) {
    if (time > now_) now_ = time;
  }
  // Steps the wall clock's local time of day by `seconds`; monotonic time goes on.
  void stepWallClock(double seconds) { wallStep_ += seconds; }
  // The same step, made once monotonic time reaches `at`: in the middle of a wait.
  void stepWallClockAt(double at, double seconds) { scheduledSteps_.push_back({at, seconds}); }
  // What the wall clock shows now.
  double wallSecondsSinceMidnight() const {
    double wall = now_ + wallStep_;
    for (const ScheduledStep& step : scheduledSteps_) {
      if (step.at <= now_) wall += step.seconds;
    }
    return wall;
  }

 private:
  struct ScheduledStep {
    double at;
    double seconds;
  };
  double now_;
  double wallStep_ = 0.0;
  std::vector<ScheduledStep> scheduledSteps_;
  TimeOfDayClock clock_;
};

}  // namespace rs422::testing
