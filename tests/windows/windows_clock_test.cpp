// SPDX-License-Identifier: MIT
#include "platform/windows/windows_clock.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// Runs against real time and so tests ranges: the time of day stays below kSecondsPerDay, a 0.02 s
// sleep must show in full on the clock's own monotonic reading, and a negative one must return at
// once.
TEST(WindowsClock, ReadsTheLocalTimeOfDayAndSleeps) {
  WindowsClock clock;
  const float reading = clock.secondsSinceMidnight();
  EXPECT_GE(reading, 0.0F);
  EXPECT_LT(reading, kSecondsPerDay);
  const double before = clock.monotonicSeconds();
  clock.sleepFor(0.02);
  const double slept = clock.monotonicSeconds() - before;
  EXPECT_GE(slept, 0.02);
  EXPECT_LT(slept, 1.0) << "the performance counter counts seconds, not ticks";
  const double after = clock.monotonicSeconds();
  clock.sleepFor(-1.0);
  EXPECT_LT(clock.monotonicSeconds() - after, 0.02) << "no sleep for a time that is not positive";
}

}  // namespace
}  // namespace rs422
