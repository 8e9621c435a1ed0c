// SPDX-License-Identifier: MIT
#include "log/iso_time.hpp"

#include <cstdio>
#include <cstdlib>

namespace rs422 {

// Takes the offset's absolute value so that hours and minutes carry no sign of their own: -12600
// seconds is 210 minutes, written -03:30.
std::string isoTime(const LocalTime& t) {
  const int offsetMinutes = std::abs(t.utcOffsetSeconds) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.microsecond,
                t.utcOffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
  return text;
}

}  // namespace rs422
