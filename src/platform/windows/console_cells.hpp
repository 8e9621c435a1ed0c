// SPDX-License-Identifier: MIT
// The console model in the cells of a Windows console screen buffer.
//
//   consoleAttribute  - a cell's console attribute: the PC colour numbers are the console's
//                       own; blink shows as the bright form of the background, or not at all
//                       where that would hide the text in its background
//   consoleCharacter  - the UTF-16 unit of a byte's code page 437 glyph (byte 0 a space)
//   cellsOf           - the cells of a console model
//   changedRuns       - the runs of neighbouring cells in each row that differ between what
//                       was shown and what is wanted, top to bottom, left to right
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/console.hpp"

namespace rs422 {

using CellGrid = std::array<std::array<Cell, kColumns>, kRows>;

struct CellRun {
  int row;    // 0..24
  int first;  // 0..79
  int last;   // first..79
  bool operator==(const CellRun&) const = default;
};

std::uint16_t consoleAttribute(const Cell& cell);
wchar_t consoleCharacter(std::uint8_t byte);
CellGrid cellsOf(const Console& console);
std::vector<CellRun> changedRuns(const CellGrid& shown, const CellGrid& wanted);

}  // namespace rs422
