// SPDX-License-Identifier: MIT
// A moment of the wall clock in local time, to the microsecond, with the offset of the local
// time from UTC: what a log stamps on its records.
#pragma once

#include <functional>

namespace rs422 {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0..60
  int microsecond = 0;
  int utcOffsetSeconds = 0;  // local time minus UTC
};

// The present local time; the program reads the system's clock, tests a fixed one.
using LocalTimeSource = std::function<LocalTime()>;

}  // namespace rs422
