// SPDX-License-Identifier: MIT
#include "batch/progress_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rs422 {

namespace {

// A tenth of a second, less a microsecond that sums of clock readings may lose.
constexpr double kRedrawSeconds = 0.1 - 1e-6;
constexpr double kLongestShownHours = 9'999'999.0;

std::string timeLeftText(double seconds) {
  // Before there is a rate the time left is infinite or not a number, which llround could not
  // convert.
  if (!std::isfinite(seconds)) return "--:--:--";
  // The bound keeps the rounded value in range and the text short. 3725 s gives "1:02:05".
  const double bounded = std::clamp(seconds, 0.0, kLongestShownHours * 3600.0);
  const auto whole = static_cast<unsigned long long>(std::llround(bounded));
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

std::string ProgressLine::text(const ExchangeTally& t) const {
  // Not a number until time has passed; it carries through to the dashes and is shown as 0.0/s.
  const double rate = t.seconds > 0.0 ? static_cast<double>(t.attempts) / t.seconds : std::nan("");
  // With 40 of 100 attempts done in 8 s the rate is 5/s and 12 s are left. The min keeps the
  // unsigned difference from wrapping.
  const double left = static_cast<double>(total_ - std::min(total_, t.attempts)) / rate;
  char line[256];
  std::snprintf(
      line, sizeof line, "%llu/%llu  pass %llu  fail %llu  no reply %llu  %.1f/s  %s left",
      static_cast<unsigned long long>(t.attempts), static_cast<unsigned long long>(total_),
      static_cast<unsigned long long>(t.passes), static_cast<unsigned long long>(t.failures),
      static_cast<unsigned long long>(t.noReplies), std::isfinite(rate) ? rate : 0.0,
      timeLeftText(left).c_str());
  return line;
}

std::optional<std::string> ProgressLine::after(const ExchangeTally& tally, double now,
                                               int columns) {
  // The first call draws at once. A skipped call leaves drawnAt_ alone, so calls 0.03 s apart draw
  // at every fourth.
  if (drawnAt_ && now - *drawnAt_ < kRedrawSeconds) return std::nullopt;
  drawnAt_ = now;
  return line_.draw(text(tally), columns);
}

std::string ProgressLine::erase(int columns) const {
  return line_.erase(columns);
}

}  // namespace rs422
