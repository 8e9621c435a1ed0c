// SPDX-License-Identifier: MIT
// The text console: a model of 80 columns by 25 rows of cells with the cursor and the
// write rules of a PC text screen. The terminal renderer draws this model; tests read it.
//
//   selectTextMode  - the 80x25 colour text mode: clears to 7 on 0, cursor home
//   setColour       - foreground 0..15 (+16 blinks) and background 0..7 of later writes
//   clearScreen     - every row to spaces in the colours in effect, cursor to 1,1
//   moveCursor      - next write starts at row, column (1-based)
//   writeText       - bytes from the cursor; control codes act, other codes show as glyphs
//   writeLine       - writeText, then a line end
//   writeNumber     - the console's number text of an integer or a real
//   writeFormatted  - a real through a picture ("#.#####", "###.##")
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rs422 {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t foreground = 7;  // 0..15
  std::uint8_t background = 0;  // 0..7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

class Console {
 public:
  Console();

  void selectTextMode();
  void setColour(int foreground, int background);
  void clearScreen();
  void moveCursor(int row, int column);
  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  void writeNumber(std::int16_t value, bool lineEnd = false);
  void writeNumber(std::int32_t value, bool lineEnd = false);
  void writeNumber(float value, bool lineEnd = false);
  void writeFormatted(std::string_view picture, float value);

  // Reading the model.
  const Cell& cell(int row, int column) const;
  std::string rowText(int row) const;                         // 80 bytes
  std::string textAt(int row, int column, int length) const;  // bytes of cells
  int cursorRow() const { return row_; }
  int cursorColumn() const;  // 1..80
  // True after column 80 was written: the next character goes to the next row.
  bool wrapPending() const { return column_ > kColumns; }
  int foreground() const { return foreground_; }  // 0..31, 16 and above blink
  int background() const { return background_; }
  int bellCount() const { return bells_; }
  // Increases on every change of a cell, so a renderer can skip an unchanged model.
  std::uint64_t revision() const { return revision_; }
  // Counts the scrolls of rows 1 to 24, so a writer can follow text that moved up.
  std::uint64_t scrollCount() const { return scrolls_; }

 private:
  void putByte(std::uint8_t byte);
  std::size_t putGlyphs(std::string_view text);
  void lineEnd();
  void scrollUp();
  void setCell(int row, int column, std::uint8_t byte);
  void clearRows(int lastRow);
  void advanceToTabStop();
  void moveBy(int rows, int columns);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;  // kColumns + 1 while a wrap is pending
  int foreground_ = 7;
  int background_ = 0;
  int bells_ = 0;
  std::uint64_t revision_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace rs422
