// SPDX-License-Identifier: MIT
// The progress line of a batch run on a terminal: attempts done of all, passes, failures,
// no replies, attempts per second and the time left, drawn over itself with a carriage
// return. It is drawn only when an attempt ends, and at most ten times a second, cut to the
// terminal's width (`columns`, 0 when not known: not cut).
//
//   after  - the bytes that draw the line after an attempt, or nothing when the last
//            drawing is less than 0.1 s old
//   erase  - the bytes that blank the line drawn, so that what follows starts on it
//   text   - the line itself, for `seconds` of run (monotonic)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/exchange_tally.hpp"
#include "platform/redrawn_line.hpp"

namespace rs422 {

class ProgressLine {
 public:
  explicit ProgressLine(std::uint64_t total) : total_(total) {}

  std::optional<std::string> after(const ExchangeTally& tally, double now, int columns = 0);
  std::string erase(int columns = 0) const;
  std::string text(const ExchangeTally& tally) const;

 private:
  std::uint64_t total_;
  std::optional<double> drawnAt_;
  RedrawnLine line_;
};

}  // namespace rs422
