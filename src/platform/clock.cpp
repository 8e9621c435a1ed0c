// SPDX-License-Identifier: MIT
#include "platform/clock.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace rs422 {

namespace {

// A wait whose target the clock reports as reached without showing it sleeps this long,
// so that it never spins.
constexpr double kShortestSleep = 0.000001;

bool beyond(float start, float limit, float reading) {
  return elapsedSeconds(start, reading) > limit;
}

// Non-negative floats keep their order in their bit patterns.
std::uint32_t bitsOf(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The smallest reading in [low, high] that is beyond the limit; `high` must be.
float firstBeyondIn(float start, float limit, float low, float high) {
  std::uint32_t lo = bitsOf(low);
  std::uint32_t hi = bitsOf(high);
  while (lo < hi) {
    const std::uint32_t middle = lo + (hi - lo) / 2;
    if (beyond(start, limit, std::bit_cast<float>(middle))) {
      hi = middle;
    } else {
      lo = middle + 1;
    }
  }
  return std::bit_cast<float>(hi);
}

}  // namespace

// The elapsed time grows with the reading from `start` to the end of the day, and again from
// midnight back up to `start`; the first reading beyond the limit lies in one of the two.
float firstReadingBeyond(float start, float limit) {
  const float lastOfDay = std::nextafter(kSecondsPerDay, 0.0F);
  const float from = std::clamp(start, 0.0F, lastOfDay);
  if (beyond(start, limit, lastOfDay)) return firstBeyondIn(start, limit, from, lastOfDay);
  if (from == 0.0F) return 0.0F;  // no reading of the day lies beyond the limit
  return firstBeyondIn(start, limit, 0.0F, std::nextafter(from, 0.0F));
}

float sleepUntilBeyond(Clock& clock, float start, float limit) {
  const float target = firstReadingBeyond(start, limit);
  for (;;) {
    const float now = clock.secondsSinceMidnight();
    if (beyond(start, limit, now)) return now;
    clock.sleepFor(std::max(clock.secondsUntilReading(target), kShortestSleep));
  }
}

}  // namespace rs422
