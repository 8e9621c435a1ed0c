// SPDX-License-Identifier: MIT
#include "platform/windows/windows_local_time.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "log/iso_time.hpp"

namespace rs422 {
namespace {

TEST(WindowsLocalTime, AMomentOfTheSystemsClockIsItsLocalTimeWithTheOffset) {
  const struct {
    std::uint64_t utcTicks;  // 100 ns since 1601, UTC
    int offsetSeconds;
    const char* text;
  } cases[] = {
      {134424336191234560ULL, 3600, "2026-12-22T18:20:19.123456+01:00"},
      {134424336191234567ULL, 3600, "2026-12-22T18:20:19.123456+01:00"},  // 700 ns dropped
      {134432334000000010ULL, 3600, "2027-01-01T00:30:00.000001+01:00"},  // into the new year
      {134798760009999990ULL, -19800, "2028-02-28T20:30:00.999999-05:30"},
      {134432469425000000ULL, 0, "2027-01-01T03:15:42.500000+00:00"},
      {134432469425000000ULL, 20700, "2027-01-01T09:00:42.500000+05:45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isoTime(localTimeOf(c.utcTicks, c.offsetSeconds)), c.text) << c.utcTicks;
  }
}

TEST(WindowsLocalTime, NowIsTheSystemsLocalTimeWithItsTimeZonesOffset) {
  SYSTEMTIME before{};
  GetLocalTime(&before);
  const LocalTime now = localTimeNow();
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  // The same minute of the same day as the system says, unless a minute ended in between.
  const bool sameMinute = now.year == before.wYear && now.month == before.wMonth &&
                          now.day == before.wDay && now.hour == before.wHour &&
                          now.minute == before.wMinute;
  const bool nextMinute = before.wSecond == 59 && now.second == 0;
  EXPECT_TRUE(sameMinute || nextMinute) << isoTime(now);
  EXPECT_GE(now.microsecond, 0);
  EXPECT_LT(now.microsecond, 1'000'000);
  // Local minus UTC, in whole minutes of the day (both read within a second).
  const int localMinutes = now.hour * 60 + now.minute;
  const int utcMinutes = utc.wHour * 60 + utc.wMinute;
  int difference = localMinutes - utcMinutes;
  if (difference > 14 * 60) difference -= 24 * 60;
  if (difference < -14 * 60) difference += 24 * 60;
  EXPECT_LE(std::abs(difference - now.utcOffsetSeconds / 60), 1) << isoTime(now);
}

}  // namespace
}  // namespace rs422
