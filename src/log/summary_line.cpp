// SPDX-License-Identifier: MIT
#include "log/summary_line.hpp"

#include <algorithm>

namespace rs422 {

// Pads by resizing: a label of 5 gets 14 spaces, one of 19 gets one.
std::string summaryLine(std::string_view label, std::string_view value) {
  std::string text(label);
  text.resize(std::max<std::size_t>(text.size() + 1, 19), ' ');
  return text + std::string(value) + "\n";
}

}  // namespace rs422
