// SPDX-License-Identifier: MIT
// A line of a terminal drawn over itself with a carriage return, as a progress line is. A
// line wider than the terminal would wrap, and each redrawing would leave the wrapped part
// behind: the line is cut to the terminal's width, less its last column, which some
// terminals wrap on as soon as it is written.
//
//   draw  - the bytes that draw `text` over what was drawn, blanking what a longer line
//           before left; `columns` is the terminal's width, 0 when not known (not cut)
//   erase - the bytes that blank what was drawn, so that what follows starts on the line
#pragma once

#include <cstddef>
#include <string>

namespace rs422 {

class RedrawnLine {
 public:
  std::string draw(std::string text, int columns);
  std::string erase(int columns) const;

 private:
  std::size_t drawnLength_ = 0;
};

}  // namespace rs422
