// SPDX-License-Identifier: MIT
#include "platform/windows/windows_clock.hpp"

// windows.h brings timeBeginPeriod (mmsystem.h), which needs its types first.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "platform/windows/termination_notice.hpp"

namespace rs422 {
namespace {

constexpr UINT kTimerMilliseconds = 1;

double localSecondsSinceMidnight() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

double monotonicNow() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  // Whole seconds and the rest apart, so that a long uptime keeps its fine digits.
  const long long whole = count.QuadPart / frequency.QuadPart;
  const long long rest = count.QuadPart % frequency.QuadPart;
  return static_cast<double>(whole) +
         static_cast<double>(rest) / static_cast<double>(frequency.QuadPart);
}

// A termination ends the sleep at once, as on POSIX.
void sleepSeconds(double seconds) {
  throwIfTerminationNoted();
  WaitForSingleObject(terminationEvent(),
                      static_cast<DWORD>(std::ceil(std::min(seconds, 86400.0) * 1000.0)));
  throwIfTerminationNoted();
}

}  // namespace

ClockSources windowsClockSources() {
  return {localSecondsSinceMidnight, monotonicNow, sleepSeconds};
}

WindowsClock::WindowsClock() : TimeOfDayClock(windowsClockSources()) {
  timeBeginPeriod(kTimerMilliseconds);
}

WindowsClock::~WindowsClock() {
  timeEndPeriod(kTimerMilliseconds);
}

}  // namespace rs422
