// A clock that moves only when the program sleeps or a test moves it. Its readings come
// from the program's own time-of-day clock on fake sources: a monotonic time, and a wall
// clock that a test can step, as NTP or a change of daylight saving time steps a real one.
#pragma once

#include "platform/time_of_day_clock.hpp"

namespace rs422::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 36000.0)
      : now_(start),
        clock_({[this] { return now_ + wallStep_; }, [this] { return now_; },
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

 private:
  double now_;
  double wallStep_ = 0.0;
  TimeOfDayClock clock_;
};

}  // namespace rs422::testing
