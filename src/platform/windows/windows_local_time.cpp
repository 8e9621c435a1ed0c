// SPDX-License-Identifier: MIT
#include "platform/windows/windows_local_time.hpp"

#include <windows.h>

namespace rs422 {
namespace {

// FILETIME counts in steps of 100 ns.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMillisecond = 10'000;

// The high half is widened before the shift, which would otherwise lose it: high 1 and low 5 give
// 4294967301.
std::uint64_t ticksOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME fileTimeOf(std::uint64_t ticks) {
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Windows 8 and later have a clock to the 100 ns; before, the call is not there.
std::uint64_t utcTicksNow() {
  using PreciseTime = VOID(WINAPI*)(LPFILETIME);
  FILETIME now{};
  // kernel32 is loaded in every Windows process, and this call adds no reference, so there is
  // nothing to release. Looking the function up at run time lets the program start where it does
  // not exist.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto precise = kernel != nullptr
                           ? reinterpret_cast<PreciseTime>(reinterpret_cast<void*>(
                                 GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime")))
                           : nullptr;
  if (precise != nullptr) {
    precise(&now);
  } else {
    GetSystemTimeAsFileTime(&now);
  }
  return ticksOf(now);
}

// Local time minus UTC at the moment, whole seconds; 0 when the system cannot tell.
int utcOffsetAt(std::uint64_t utcTicks) {
  // SYSTEMTIME holds only milliseconds, so finer ticks are dropped from both sides. With half a
  // millisecond left on the UTC side, one hour ahead would come out as 3599.9995 s and be cut to
  // 3599.
  const std::uint64_t wholeMilliseconds = utcTicks / kTicksPerMillisecond * kTicksPerMillisecond;
  const FILETIME utcFile = fileTimeOf(wholeMilliseconds);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FILETIME localFile{};
  if (!FileTimeToSystemTime(&utcFile, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localFile)) {
    return 0;
  }
  // Signed, since local time may be behind UTC: five hours behind gives -18000.
  const auto difference =
      static_cast<std::int64_t>(ticksOf(localFile)) - static_cast<std::int64_t>(wholeMilliseconds);
  return static_cast<int>(difference / kTicksPerSecond);
}

}  // namespace

LocalTime localTimeOf(std::uint64_t utcTicks, int utcOffsetSeconds) {
  // Added as signed numbers, so a negative offset moves the time back.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(utcTicks) +
                                 static_cast<std::int64_t>(utcOffsetSeconds) * kTicksPerSecond);
  const FILETIME file = fileTimeOf(ticks);
  SYSTEMTIME t{};
  FileTimeToSystemTime(&file, &t);
  // The microseconds come from the ticks, as SYSTEMTIME stops at milliseconds: a second's
  // remainder of 1234567 ticks gives 123456.
  return {t.wYear,
          t.wMonth,
          t.wDay,
          t.wHour,
          t.wMinute,
          t.wSecond,
          static_cast<int>(ticks / 10 % 1'000'000),
          utcOffsetSeconds};
}

LocalTime localTimeNow() {
  // One reading serves both the time and its offset, so they agree even when the clocks change
  // between two calls.
  const std::uint64_t now = utcTicksNow();
  return localTimeOf(now, utcOffsetAt(now));
}

}  // namespace rs422
