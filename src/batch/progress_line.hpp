// SPDX-License-Identifier: MIT
// The progress line of a batch run on a terminal: attempts done of all, passes, failures,
// no replies, attempts per second and the time left, drawn over itself with a carriage
// return. It is drawn only when an attempt ends, and at most ten times a second.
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

namespace rs422 {

class ProgressLine {
 public:
  explicit ProgressLine(std::uint64_t total) : total_(total) {}

  std::optional<std::string> after(const ExchangeTally& tally, double now);
  std::string erase() const;
  std::string text(const ExchangeTally& tally) const;

 private:
  std::uint64_t total_;
  std::optional<double> drawnAt_;
  std::size_t drawnLength_ = 0;
};

}  // namespace rs422
