// SPDX-License-Identifier: MIT
#include "platform/windows/console_cells.hpp"

#include <windows.h>

#include "platform/cp437.hpp"

namespace rs422 {
namespace {

// The console numbers its colours as the PC does: blue, green, red and intensity bits.
static_assert(FOREGROUND_BLUE == 1 && FOREGROUND_GREEN == 2 && FOREGROUND_RED == 4 &&
              FOREGROUND_INTENSITY == 8);
static_assert(BACKGROUND_BLUE == 1 << 4 && BACKGROUND_INTENSITY == 8 << 4);

constexpr int kBright = 8;

}  // namespace

std::uint16_t consoleAttribute(const Cell& cell) {
  const int foreground = cell.foreground & 15;
  int background = cell.background & 7;
  // The console cannot blink. Its bright background is what a PC shows for blinking cells
  // with blink switched off; a foreground that is that very colour keeps the plain one.
  if (cell.blink && foreground != (background | kBright)) background |= kBright;
  return static_cast<std::uint16_t>(foreground | background << 4);
}

wchar_t consoleCharacter(std::uint8_t byte) {
  // Every glyph of code page 437 lies in the Basic Multilingual Plane: one UTF-16 unit.
  return static_cast<wchar_t>(cp437Glyph(byte));
}

CellGrid cellsOf(const Console& console) {
  CellGrid cells{};
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      cells[row][column] = console.cell(row + 1, column + 1);
    }
  }
  return cells;
}

std::vector<CellRun> changedRuns(const CellGrid& shown, const CellGrid& wanted) {
  std::vector<CellRun> runs;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (shown[row][column] == wanted[row][column]) continue;
      const int first = column;
      while (column + 1 < kColumns && shown[row][column + 1] != wanted[row][column + 1]) ++column;
      runs.push_back({row, first, column});
    }
  }
  return runs;
}

}  // namespace rs422
