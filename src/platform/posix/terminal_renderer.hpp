// SPDX-License-Identifier: MIT
// Frames for the terminal: the bytes that turn what it shows into the console model, written
// from the terminal's description alone.
//
//   Pen           - the colours and attributes the terminal writes with
//   ShownCell     - a cell as the terminal shows it: its glyph and pen
//   Frame         - the screen to show, with the cursor
//   TerminalView  - what the terminal shows once it has taken every byte sent so far; its
//                   pen and cursor are kept from frame to frame
//   frameOf       - the console model as this terminal shows it: CP437 glyphs (ASCII
//                   stand-ins without UTF-8), its colours, bold for bright on eight colours;
//                   shownCellOf the same for one cell
//   renderFrame   - the bytes that take the terminal from `view` to `frame`: only cells that
//                   change, colours only where they change, blank runs by erasing or repeating
//                   where the description offers it, and the cursor to the frame's unless
//                   told not to; `view` becomes the frame
//
// A view that is not known (at start, after a resize or after another program wrote on the
// terminal) is cleared first.
#pragma once

#include <array>
#include <string>

#include "platform/console.hpp"
#include "platform/posix/terminal_capabilities.hpp"

namespace rs422 {

struct Pen {
  short foreground = -1;  // terminal colour; -1 the terminal's default
  short background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

struct ShownCell {
  char32_t glyph = U' ';
  Pen pen;
  bool operator==(const ShownCell&) const = default;
};

using ShownCells = std::array<std::array<ShownCell, kColumns>, kRows>;

struct Frame {
  ShownCells cells{};
  int cursorRow = 0;  // 0-based
  int cursorColumn = 0;
};

struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
};

struct TerminalView {
  enum class Cursor { known, pendingWrap, unknown };
  bool known = false;  // false: contents, pen and cursor unknown
  ShownCells cells{};
  Pen pen;
  Cursor cursor = Cursor::unknown;
  int row = 0;  // 0-based; with pendingWrap, the row just written to its last column
  int column = 0;
};

ShownCell shownCellOf(const Cell& cell, const TerminalCapabilities& capabilities, bool utf8);
Frame frameOf(const Console& console, const TerminalCapabilities& capabilities, bool utf8);

// `size` is at least 80 by 25; the form takes its top left corner.
std::string renderFrame(const TerminalCapabilities& capabilities, TerminalSize size,
                        TerminalView& view, const Frame& frame, bool placeCursor = true);

}  // namespace rs422
