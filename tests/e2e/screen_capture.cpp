// SPDX-License-Identifier: MIT
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

// Turns terminal text with escape sequences into a grid of cells that tests can query by position,
// text and colour. parseCapture walks the bytes once, keeping a current pen that SGR sequences
// change and that is copied into each cell written. The queries then read the finished grid with
// rows and columns counted from 1, and most of them build on ScreenCapture::text. A colour of -1
// is the terminal's default and -2 a direct colour whose value is not kept.
struct Pen {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
};

// Splits at semicolons and colons: "1;33" gives {1, 33}. An empty text gives {0}, which makes a
// bare ESC[m a reset.
std::vector<int> sgrParameters(std::string_view text) {
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// 38;5;N and 48;5;N carry an indexed colour; 38;2;R;G;B a direct one, kept as unknown.
std::size_t extendedColour(const std::vector<int>& p, std::size_t at, int& colour) {
  if (at + 2 < p.size() && p[at + 1] == 5) {
    colour = p[at + 2];
    // The index of the last parameter used, since the caller's loop then steps past it. {38, 5,
    // 11} at 0 sets colour 11 and returns 2, so the 5 is not taken for blink.
    return at + 2;
  }
  if (at + 4 < p.size() && p[at + 1] == 2) {
    colour = -2;
    return at + 4;
  }
  return at;
}

// Parameters take effect from left to right, so {0, 1, 33} first clears the pen and then sets bold
// and yellow. Unlisted codes are ignored.
void applySgr(Pen& pen, const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      pen = Pen{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 5 || n == 6) {
      pen.blink = true;
    } else if (n == 25) {
      pen.blink = false;
    } else if (n >= 30 && n <= 37) {
      pen.foreground = n - 30;
    } else if (n == 38) {
      i = extendedColour(p, i, pen.foreground);
    } else if (n == 39) {
      pen.foreground = -1;
    } else if (n >= 40 && n <= 47) {
      pen.background = n - 40;
    } else if (n == 48) {
      i = extendedColour(p, i, pen.background);
    } else if (n == 49) {
      pen.background = -1;
    } else if (n >= 90 && n <= 97) {
      // Bright colours follow the eight normal ones: 93 becomes 11.
      pen.foreground = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      pen.background = n - 100 + 8;
    }
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Skips an escape sequence starting at `at` (the ESC); applies it when it is an SGR.
std::size_t escapeSequence(std::string_view text, std::size_t at, Pen& pen) {
  // A lone ESC at the end of the text consumes the rest, which ends the caller's loop.
  if (at + 1 >= text.size()) return text.size();
  if (text[at + 1] != '[') return std::min(text.size(), at + 3);  // ESC ( B and the like
  std::size_t end = at + 2;
  while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
  if (end < text.size() && text[end] == 'm') {
    applySgr(pen, sgrParameters(text.substr(at + 2, end - at - 2)));
  }
  // An unterminated sequence gives one past the size; parseCapture's bound check then stops before
  // reading there.
  return end + 1;
}

}  // namespace

// Bright yellow can arrive as its own colour index or as normal yellow with bold, and both count.
bool isBrightYellow(const Cell& cell) {
  return cell.foreground == kAnsiYellow + 8 || (cell.foreground == kAnsiYellow && cell.bold);
}

bool isLightGrey(const Cell& cell) {
  return cell.foreground == kAnsiWhite && !cell.bold;
}

ScreenCapture parseCapture(std::string_view captured) {
  ScreenCapture screen;
  screen.cells.assign(kRows, std::vector<Cell>(kColumns));
  // Declared outside the loop, so colours carry over from one row to the next until a sequence
  // changes them.
  Pen pen;
  int row = 0;
  int column = 0;
  std::size_t at = 0;
  while (at < captured.size() && row < kRows) {
    char c = captured[at];
    if (c == '\x1B') {
      at = escapeSequence(captured, at, pen);
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 0;
      ++at;
      continue;
    }
    // Cut to the bytes that remain, in case the text ends inside a character.
    std::size_t length = std::min(utf8Length(static_cast<unsigned char>(c)), captured.size() - at);
    if (column < kColumns) {
      screen.cells[row][column] = Cell{std::string(captured.substr(at, length)), pen.foreground,
                                       pen.background, pen.bold, pen.blink};
    }
    // Characters past the right edge are counted but not stored; they do not wrap to the next row.
    ++column;
    at += length;
  }
  return screen;
}

const Cell& ScreenCapture::cell(int row, int column) const {
  // A row or column outside the grid, 0 included, throws std::out_of_range.
  return cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

// The length is in cells, not bytes. A span that crosses the right edge is cut there, so the
// result may be shorter than asked.
std::string ScreenCapture::text(int row, int column, std::size_t length) const {
  std::string out;
  for (std::size_t i = 0; i < length && column - 1 + static_cast<int>(i) < kColumns; ++i) {
    out += cell(row, column + static_cast<int>(i)).glyph;
  }
  return out;
}

std::string ScreenCapture::row(int row) const {
  return text(row, 1, kColumns);
}

bool ScreenCapture::hasAt(int row, int column, std::string_view wanted) const {
  // One cell a character: UTF-8 continuation bytes start none.
  std::size_t characters = 0;
  // A two-byte letter such as C3 A9 counts once, so the text read back spans as many cells as the
  // wanted text fills.
  for (unsigned char byte : wanted) characters += (byte & 0xC0) != 0x80 ? 1 : 0;
  return text(row, column, characters) == wanted;
}

// Searches row by row, so text continued on the next row is not found.
bool ScreenCapture::contains(std::string_view wanted) const {
  for (int r = 1; r <= kRows; ++r) {
    if (row(r).find(wanted) != std::string::npos) return true;
  }
  return false;
}

std::string ScreenCapture::dump() const {
  std::ostringstream out;
  for (int r = 1; r <= kRows; ++r) {
    out << (r < 10 ? " " : "") << r << "|" << row(r) << "|\n";
  }
  return out.str();
}

}  // namespace rs422::e2e
