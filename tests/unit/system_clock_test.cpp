// SPDX-License-Identifier: MIT
#include "platform/posix/system_clock.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// Checks the real system clock: the time of day lies within one day, a sleep lasts at least as
// long as asked by the monotonic clock, and a negative sleep returns at once.
TEST(SystemClock, ReadsTheLocalTimeOfDayAndSleeps) {
  SystemClock clock;
  const float reading = clock.secondsSinceMidnight();
  EXPECT_GE(reading, 0.0F);
  EXPECT_LT(reading, kSecondsPerDay);
  const double before = clock.monotonicSeconds();
  clock.sleepFor(0.02);
  EXPECT_GE(clock.monotonicSeconds() - before, 0.02);
  const double after = clock.monotonicSeconds();
  clock.sleepFor(-1.0);
  EXPECT_LT(clock.monotonicSeconds() - after, 0.02) << "no sleep for a time that is not positive";
}

}  // namespace
}  // namespace rs422
