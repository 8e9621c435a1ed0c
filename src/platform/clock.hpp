// SPDX-License-Identifier: MIT
// The time-of-day clock.
//
//   secondsSinceMidnight - local time of day in seconds, single precision; 0 again at midnight
//   monotonicSeconds     - seconds on a clock that never steps, for spans at full resolution
//   secondsUntilReading  - how long until secondsSinceMidnight first reads `reading` or more;
//                          a reading below the present one is the one after the next midnight
//   sleepFor             - gives up the processor for about `seconds`
#pragma once

namespace rs422 {

inline constexpr float kSecondsPerDay = 86400.0F;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual float secondsSinceMidnight() = 0;
  virtual double monotonicSeconds() = 0;
  virtual double secondsUntilReading(float reading) = 0;
  virtual void sleepFor(double seconds) = 0;
};

// Seconds from `start` to `now`, two readings of the clock; a span across midnight
// comes out positive.
inline float elapsedSeconds(float start, float now) {
  float elapsed = now - start;
  if (elapsed < 0.0F) elapsed += kSecondsPerDay;
  return elapsed;
}

// The first reading of the clock at which elapsedSeconds(start, reading) exceeds `limit`.
float firstReadingBeyond(float start, float limit);

// Sleeps until the first reading more than `limit` after `start`, waking only when the
// reading can have changed; returns that reading.
float sleepUntilBeyond(Clock& clock, float start, float limit);

}  // namespace rs422
