// SPDX-License-Identifier: MIT
#include "platform/console.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/number_text.hpp"

namespace rs422 {

namespace {

// Keeps the screen as an array of cells and applies each write to it at the cursor. writeText
// splits its bytes into runs of glyphs, which putGlyphs stores, and control codes, which move the
// cursor, clear, scroll or count a bell. Rows and columns count from 1, the array from 0. After
// column 80 is written column_ stands at 81, and the wrap happens only when the next output needs
// it. Cell changes raise revision_, while rewriting a cell with the same content does not.
constexpr int kScrollRows = kRows - 1;  // row 25 stays put when the screen scrolls
constexpr int kTabWidth = 8;

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

// Every byte but the control codes that writeText acts on shows its glyph.
constexpr std::uint32_t kActingCodes = 1U << kBell | 1U << kTab | 1U << kLineFeed | 1U << kHome |
                                       1U << kFormFeed | 1U << kCarriageReturn |
                                       1U << kCursorRight | 1U << kCursorLeft | 1U << kCursorUp |
                                       1U << kCursorDown;

bool showsGlyph(std::uint8_t byte) {
  // The comparison comes first because shifting a 32-bit value by 32 or more is undefined.
  return byte >= 32 || ((kActingCodes >> byte) & 1U) == 0;
}

int wrapped(int value, int modulus) {
  // The remainder of a negative value is negative in C++, so the modulus is added once more: -1
  // with modulus 8 gives 7.
  return ((value % modulus) + modulus) % modulus;
}

void checkPosition(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw std::out_of_range("console position outside 25 rows by 80 columns");
  }
}

}  // namespace

Console::Console() {
  selectTextMode();
}

// The colours are set before clearing, because the blanks take the colours in effect.
void Console::selectTextMode() {
  foreground_ = 7;
  background_ = 0;
  clearScreen();
}

void Console::setColour(int foreground, int background) {
  // 16 and above mean blink, so 33 wraps to 1, without blink.
  foreground_ = wrapped(foreground, 32);
  background_ = wrapped(background, 8);
}

void Console::clearScreen() {
  clearRows(kRows);
  row_ = 1;
  column_ = 1;
}

// Out-of-range positions are pulled to the nearest edge, not refused as in cell and textAt. The
// column ends up in 1..80, so a pending wrap is dropped.
void Console::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void Console::writeText(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (showsGlyph(byte)) {
      // putGlyphs takes at least one byte here, since this one shows its glyph; one is subtracted
      // because the loop adds it again.
      at += putGlyphs(text.substr(at)) - 1;
      continue;
    }
    switch (byte) {
      case kBell:
        ++bells_;
        break;
      case kTab:
        advanceToTabStop();
        break;
      case kLineFeed:
      case kCarriageReturn:
        lineEnd();
        break;
      case kHome:
        moveCursor(1, 1);
        break;
      case kFormFeed:
        // Unlike clearScreen, this leaves row 25 as it is.
        clearRows(kScrollRows);
        moveCursor(1, 1);
        break;
      case kCursorRight:
        moveBy(0, 1);
        break;
      case kCursorLeft:
        moveBy(0, -1);
        break;
      case kCursorUp:
        moveBy(-1, 0);
        break;
      case kCursorDown:
        moveBy(1, 0);
        break;
      default:
        break;  // a glyph: written above
    }
  }
}

void Console::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void Console::writeNumber(std::int16_t value, bool lineEnd) {
  writeNumber(static_cast<std::int32_t>(value), lineEnd);
}

void Console::writeNumber(std::int32_t value, bool lineEnd) {
  writeText(numberText(value));
  // The parameter hides the method of the same name, hence this->.
  if (lineEnd) this->lineEnd();
}

void Console::writeNumber(float value, bool lineEnd) {
  writeText(numberText(value));
  if (lineEnd) this->lineEnd();
}

void Console::writeFormatted(std::string_view picture, float value) {
  writeText(pictureText(picture, value));
}

const Cell& Console::cell(int row, int column) const {
  checkPosition(row, column);
  return cells_[row - 1][column - 1];
}

std::string Console::rowText(int row) const {
  return textAt(row, 1, kColumns);
}

std::string Console::textAt(int row, int column, int length) const {
  checkPosition(row, column);
  // The text ends at the row's edge: column 78 with length 5 gives 3 bytes. A length of 0 or less
  // puts last before column and gives an empty text.
  const int last = std::min(kColumns, column + std::max(length, 0) - 1);
  std::string text;
  for (int c = column; c <= last; ++c) text += static_cast<char>(cells_[row - 1][c - 1].byte);
  return text;
}

int Console::cursorColumn() const {
  return std::min(column_, kColumns);
}

// The bytes from the start of `text` that show their glyphs, as far as the row goes: as
// putByte does for each, in one pass. Returns how many it wrote, at least one.
std::size_t Console::putGlyphs(std::string_view text) {
  // The pending wrap must be settled first: at column 81 there would be room for 0 bytes, and the
  // cell pointer would lie past the row.
  if (column_ > kColumns) lineEnd();
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(kColumns - column_ + 1));
  for (std::size_t at = 0; at < count; ++at) {
    // Lowering count to the first control code also ends this loop; writeText then handles that
    // code.
    if (!showsGlyph(static_cast<std::uint8_t>(text[at]))) count = at;
  }
  // The cell stores blink apart from the colour: foreground 20 becomes colour 4 with blink.
  Cell next{0, static_cast<std::uint8_t>(foreground_ & 15), static_cast<std::uint8_t>(background_),
            foreground_ >= 16};
  Cell* cell = &cells_[row_ - 1][column_ - 1];
  std::uint64_t changed = 0;
  for (std::size_t at = 0; at < count; ++at) {
    next.byte = static_cast<std::uint8_t>(text[at]);
    if (!(cell[at] == next)) {
      cell[at] = next;
      ++changed;
    }
  }
  revision_ += changed;
  column_ += static_cast<int>(count);
  return count;
}

// The wrap is deferred: column 80 can be written on row 25 without a scroll.
void Console::putByte(std::uint8_t byte) {
  if (column_ > kColumns) lineEnd();
  setCell(row_, column_, byte);
  ++column_;
}

void Console::lineEnd() {
  column_ = 1;
  // A line end on row 24 or 25 scrolls rows 1 to 24 and leaves the cursor on row 24, so running
  // text does not enter row 25.
  if (row_ >= kScrollRows) {
    scrollUp();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
}

void Console::scrollUp() {
  // Going from the top down, each row is read before it is overwritten. A row that changes raises
  // revision_ by one, however many of its cells differ.
  for (int r = 0; r + 1 < kScrollRows; ++r) {
    if (cells_[r] != cells_[r + 1]) {
      cells_[r] = cells_[r + 1];
      ++revision_;
    }
  }
  for (int c = 1; c <= kColumns; ++c) setCell(kScrollRows, c, ' ');
  ++scrolls_;
}

void Console::setCell(int row, int column, std::uint8_t byte) {
  const Cell next{byte, static_cast<std::uint8_t>(foreground_ & 15),
                  static_cast<std::uint8_t>(background_), foreground_ >= 16};
  Cell& current = cells_[row - 1][column - 1];
  if (current == next) return;
  current = next;
  ++revision_;
}

// Blanks are written without blink: a blinking space looks the same.
void Console::clearRows(int lastRow) {
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_ & 15),
                   static_cast<std::uint8_t>(background_), false};
  for (int r = 0; r < lastRow; ++r) {
    for (Cell& cell : cells_[r]) {
      if (cell == blank) continue;
      cell = blank;
      ++revision_;
    }
  }
}

// Spaces up to the next stop (9, 17, ... 73); the stop after 73 is the next row.
void Console::advanceToTabStop() {
  // With a wrap pending, the tab only ends the line and writes no spaces.
  if (column_ > kColumns) {
    lineEnd();
    return;
  }
  // The space is written before the test, so a tab at a stop goes on to the next: from 9 to 17.
  // From 73 it fills the row and ends the line.
  do {
    putByte(' ');
  } while (column_ <= kColumns && (column_ - 1) % kTabWidth != 0);
  if (column_ > kColumns) lineEnd();
}

// The cursor codes stop at the screen's edges and end a pending wrap.
void Console::moveBy(int rows, int columns) {
  // cursorColumn reads a pending 81 as 80, so a step left after column 80 was written lands on 79.
  moveCursor(row_ + rows, cursorColumn() + columns);
}

}  // namespace rs422
