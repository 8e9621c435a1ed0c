// A clock that moves only when the program sleeps or a test moves it.
#pragma once

#include <cmath>

#include "platform/clock.hpp"

namespace rs422::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 36000.0) : now_(start) {}
  float secondsSinceMidnight() override {
    return static_cast<float>(std::fmod(now_, static_cast<double>(kSecondsPerDay)));
  }
  void sleepFor(double seconds) override {
    if (seconds > 0) now_ += seconds;
  }
  double now() const { return now_; }
  void advanceTo(double time) {
    if (time > now_) now_ = time;
  }

 private:
  double now_;
};

}  // namespace rs422::testing
