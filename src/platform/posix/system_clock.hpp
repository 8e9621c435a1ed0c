// The time-of-day clock of the machine: local time, finer than the PC's 1/18.2 s steps.
#pragma once

#include "platform/clock.hpp"

namespace rs422 {

class SystemClock final : public Clock {
 public:
  float secondsSinceMidnight() override;
  void sleepFor(double seconds) override;
};

}  // namespace rs422
