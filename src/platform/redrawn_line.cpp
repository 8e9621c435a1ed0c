// SPDX-License-Identifier: MIT
#include "platform/redrawn_line.hpp"

#include <algorithm>

namespace rs422 {

namespace {

// The widest line a terminal of `columns` shows on one row; no limit when not known.
std::size_t widest(int columns) {
  return columns > 1 ? static_cast<std::size_t>(columns - 1) : std::string::npos;
}

}  // namespace

// The texts drawn are ASCII: a byte is a column.
std::string RedrawnLine::draw(std::string text, int columns) {
  const std::size_t width = widest(columns);
  if (text.size() > width) text.resize(width);
  const std::size_t blanks = std::min(drawnLength_, width);
  if (blanks > text.size()) text.append(blanks - text.size(), ' ');
  drawnLength_ = std::max(drawnLength_, text.size());
  return "\r" + text;
}

std::string RedrawnLine::erase(int columns) const {
  const std::size_t blanks = std::min(drawnLength_, widest(columns));
  if (blanks == 0) return {};
  return "\r" + std::string(blanks, ' ') + "\r";
}

}  // namespace rs422
