// The time-of-day clock.
//
//   secondsSinceMidnight - local time of day in seconds, single precision; 0 again at midnight
//   sleepFor             - gives up the processor for about `seconds`
#pragma once

namespace rs422 {

inline constexpr float kSecondsPerDay = 86400.0F;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual float secondsSinceMidnight() = 0;
  virtual void sleepFor(double seconds) = 0;
};

// Seconds from `start` to `now`, two readings of the clock; a span across midnight
// comes out positive.
inline float elapsedSeconds(float start, float now) {
  float elapsed = now - start;
  if (elapsed < 0.0F) elapsed += kSecondsPerDay;
  return elapsed;
}

}  // namespace rs422
