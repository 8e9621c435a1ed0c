// SPDX-License-Identifier: MIT
#include "platform/time_of_day_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rs422 {
namespace {

// Sources a test moves by hand: a monotonic time and a wall clock that can step.
struct ManualTime {
  double monotonic = 1000.0;
  double wall = 36000.0;
  TimeOfDayClock clock{{[this] { return wall; }, [this] { return monotonic; },
                        [this](double seconds) {
                          monotonic += seconds;
                          wall += seconds;
                        }}};
};

TEST(TimeOfDayClock, ReadsTheTimeOfDayAtStartAndFollowsTheMonotonicClock) {
  ManualTime time;
  EXPECT_EQ(time.clock.secondsSinceMidnight(), 36000.0F);
  time.monotonic += 1.5;
  EXPECT_EQ(time.clock.secondsSinceMidnight(), 36001.5F);
  EXPECT_EQ(time.clock.monotonicSeconds(), 1001.5);
}

TEST(TimeOfDayClock, AStepOfTheWallClockMovesNoReading) {
  ManualTime time;
  time.clock.sleepFor(0.25);
  time.wall -= 3600.0;  // NTP steps back, or daylight saving time ends
  time.clock.sleepFor(0.25);
  EXPECT_EQ(time.clock.secondsSinceMidnight(), 36000.5F);
  time.wall += 7200.0;
  EXPECT_EQ(time.clock.secondsSinceMidnight(), 36000.5F);
}

TEST(TimeOfDayClock, StartsAgainFromZeroAtMidnightInSinglePrecision) {
  ManualTime time;
  time.wall = 86399.0;
  TimeOfDayClock late{{[&] { return time.wall; }, [&] { return time.monotonic; }, nullptr}};
  time.monotonic += 0.9999999;  // rounds to 86400 in single precision: shown as 0
  EXPECT_EQ(late.secondsSinceMidnight(), 0.0F);
  time.monotonic += 0.5;
  EXPECT_NEAR(late.secondsSinceMidnight(), 0.5F, 1e-3F);
  EXPECT_NEAR(elapsedSeconds(86399.0F, late.secondsSinceMidnight()), 1.5F, 1e-3F);
}

// The time the clock reports until a reading shows is exact: a few nanoseconds earlier the
// reading is still below the target, at that time it is the target.
TEST(TimeOfDayClock, TellsWhenAReadingFirstShows) {
  struct Case {
    double wall;
    float target;
  };
  const Case cases[] = {
      {36000.0, 36000.1F},   // within the day, steps of 3.9 ms
      {70000.0, 70000.05F},  // after 18:12, steps of 7.8 ms
      {100.0, 100.00001F},   // small readings, fine steps
      {86399.9, 0.05F},      // after the next midnight
  };
  for (const Case& c : cases) {
    ManualTime time;
    time.wall = c.wall;
    TimeOfDayClock clock{{[&] { return time.wall; }, [&] { return time.monotonic; }, nullptr}};
    const double until = clock.secondsUntilReading(c.target);
    EXPECT_GT(until, 0.0) << c.target;
    const double start = time.monotonic;
    time.monotonic = start + until - 1e-8;
    EXPECT_NE(clock.secondsSinceMidnight(), c.target) << c.target;
    time.monotonic = start + until;
    EXPECT_EQ(clock.secondsSinceMidnight(), c.target) << c.target;
    EXPECT_LT(clock.secondsUntilReading(c.target), 1e-9) << c.target;
  }
}

TEST(ClockWaits, TheFirstReadingBeyondALimitIsTheSmallestThatPassesIt) {
  struct Case {
    float start;
    float limit;
  };
  const Case cases[] = {
      {36000.0F, 0.1F}, {70000.0F, 0.1F}, {65000.0F, 2.0F}, {0.0F, 0.4F}, {86399.95F, 0.1F},
  };
  for (const Case& c : cases) {
    const float first = firstReadingBeyond(c.start, c.limit);
    EXPECT_GT(elapsedSeconds(c.start, first), c.limit) << c.start;
    const float below = std::nextafter(first, 0.0F);
    if (first > 0.0F) {
      EXPECT_FALSE(elapsedSeconds(c.start, below) > c.limit) << c.start;
    }
  }
}

TEST(ClockWaits, ASleepBeyondALimitEndsAtTheFirstReadingThatPassesIt) {
  for (const double wall : {36000.0, 70000.0, 86399.95}) {
    ManualTime time;
    time.wall = wall;
    TimeOfDayClock clock{{[&] { return time.wall; }, [&] { return time.monotonic; },
                          [&](double seconds) { time.monotonic += seconds; }}};
    const float start = clock.secondsSinceMidnight();
    const double began = time.monotonic;
    const double due = clock.secondsUntilReading(firstReadingBeyond(start, 0.1F));
    const float end = sleepUntilBeyond(clock, start, 0.1F);
    EXPECT_GT(elapsedSeconds(start, end), 0.1F) << wall;
    // Within a microsecond of the moment the first reading beyond the limit showed.
    EXPECT_NEAR(time.monotonic - began, due, 1e-6) << wall;
  }
}

}  // namespace
}  // namespace rs422
