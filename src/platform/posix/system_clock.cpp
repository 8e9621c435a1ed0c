#include "platform/posix/system_clock.hpp"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace rs422 {

namespace {

double localSecondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

double monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void sleepSeconds(double seconds) {
  double whole = 0.0;
  const double fraction = std::modf(seconds, &whole);
  timespec remaining{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace

ClockSources systemClockSources() {
  return {localSecondsSinceMidnight, monotonicNow, sleepSeconds};
}

}  // namespace rs422
