#include "platform/posix/system_clock.hpp"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace rs422 {

float SystemClock::secondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) / 1e9;
  const auto reading = static_cast<float>(seconds);
  // Single precision rounds the last moments of the day, and a leap second runs past them.
  return reading < kSecondsPerDay ? reading : 0.0F;
}

void SystemClock::sleepFor(double seconds) {
  if (!(seconds > 0.0)) return;
  double whole = 0.0;
  const double fraction = std::modf(seconds, &whole);
  timespec remaining{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace rs422
