#include "platform/posix/system_clock.hpp"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>

namespace rs422 {
namespace {

TEST(SystemClock, ReadsTheLocalTimeOfDay) {
  SystemClock clock;
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  const float expected =
      static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  const float reading = clock.secondsSinceMidnight();
  EXPECT_GE(reading, 0.0F);
  EXPECT_LT(reading, kSecondsPerDay);
  // Across midnight the reading starts again from 0; the gap still comes out small.
  EXPECT_LT(elapsedSeconds(expected, reading), 2.0F) << "expected about " << expected;
}

TEST(SystemClock, SleepsAtLeastTheTimeAsked) {
  SystemClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleepFor(0.05);
  const std::chrono::duration<double> slept = std::chrono::steady_clock::now() - start;
  EXPECT_GE(slept.count(), 0.05);

  const auto before = std::chrono::steady_clock::now();
  clock.sleepFor(0.0);
  clock.sleepFor(-1.0);
  const std::chrono::duration<double> none = std::chrono::steady_clock::now() - before;
  EXPECT_LT(none.count(), 0.05) << "no sleep for a time that is not positive";
}

}  // namespace
}  // namespace rs422
