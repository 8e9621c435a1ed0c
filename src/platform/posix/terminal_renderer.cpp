// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_renderer.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/posix/terminal_colours.hpp"
#include "platform/posix/terminal_glyphs.hpp"

namespace rs422 {
namespace {

// A glyph no frame holds: a cell of unknown contents.
constexpr char32_t kUnknownGlyph = 0xFFFFFFFF;
constexpr int kLastRow = kRows - 1;
constexpr int kLastColumn = kColumns - 1;

using Row = std::array<ShownCell, kColumns>;

bool isBlank(const ShownCell& cell) {
  return cell.glyph == U' ';
}

// Whether writing `cell`'s glyph with `pen` makes it look as it must. A blank shows only its
// background, or with reverse video its foreground.
bool penShows(const Pen& pen, const ShownCell& cell) {
  if (!isBlank(cell)) return pen == cell.pen;
  if (pen.reverse != cell.pen.reverse) return false;
  if (cell.pen.reverse) return pen.foreground == cell.pen.foreground && pen.bold == cell.pen.bold;
  return pen.background == cell.pen.background;
}

bool looksSame(const ShownCell& shown, const ShownCell& wanted) {
  return shown == wanted || (shown.glyph == wanted.glyph && penShows(shown.pen, wanted));
}

std::string utf8Of(char32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
  return bytes;
}

// One SGR sequence for several in a row: "\e[93m\e[44m" is "\e[93;44m" to any terminal that
// reads ECMA-48.
std::string mergedSgr(std::string_view bytes) {
  std::string merged;
  std::string parameters;
  int pending = 0;
  std::string_view lone;  // a single sequence stays as it was written
  auto flush = [&] {
    if (pending == 1) merged += lone;
    if (pending > 1) merged += "\x1b[" + parameters + "m";
    pending = 0;
    parameters.clear();
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.substr(at).starts_with("\x1b[")) {
      std::size_t end = at + 2;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
      if (end < bytes.size() && bytes[end] == 'm') {
        const std::string_view these = bytes.substr(at + 2, end - at - 2);
        if (pending > 0) parameters += ';';
        parameters += these.empty() ? "0" : std::string(these);
        lone = bytes.substr(at, end + 1 - at);
        ++pending;
        at = end + 1;
        continue;
      }
    }
    flush();
    merged += bytes[at++];
  }
  flush();
  return merged;
}

struct RowState;

class FrameWriter {
 public:
  FrameWriter(const TerminalCapabilities& capabilities, TerminalSize size, TerminalView& view)
      : c_(capabilities),
        size_(size),
        view_(view),
        // Writing the bottom right cell would scroll the screen.
        scrollsAtEnd_(c_.autoMargins && !c_.eatsNewline && size.columns == kColumns &&
                      size.rows == kRows) {}

  void clearFor(const Frame& frame);
  void drawRow(int row, const Row& target);
  void drawRowAsIs(int row, const Row& target);
  void placeCursor(int row, int column) {
    out_ += moveTo(row, column);
    setCursor(row, column);
  }
  std::string take() { return std::move(out_); }

 private:
  RowState saveRow(int row) const;
  void restoreRow(int row, const RowState& state);
  bool shiftMatchesMore(int row, int column, int shift, const Row& target) const;
  bool shiftCells(int row, int column, int shift);
  int drawBlanks(int row, int column, const Row& target);
  void drawCell(int row, int column, const ShownCell& cell);
  void afterLastPrinted(int row, int column);
  bool erases(const ShownCell& blank) const;
  Pen blankPen(const ShownCell& blank) const;
  void setPen(const Pen& pen) {
    out_ += penChange(pen);
    view_.pen = pen;
  }
  std::string penChange(const Pen& to) const;
  std::string moveTo(int row, int column, bool printing = false) const;
  std::vector<std::string> vertical(int from, int to) const;
  std::string horizontal(int row, int from, int to) const;
  std::string overwrite(int row, int from, int to) const;
  void setCursor(int row, int column) {
    view_.cursor = TerminalView::Cursor::known;
    view_.row = row;
    view_.column = column;
  }

  const TerminalCapabilities& c_;
  TerminalSize size_;
  TerminalView& view_;
  bool scrollsAtEnd_;
  std::string out_;
};

// The pen most blank cells have, so that a clear leaves the fewest to draw.
Pen clearingPen(const Frame& frame) {
  std::map<std::tuple<short, short, bool, bool, bool>, int> counts;
  Pen best;
  int bestCount = -1;
  for (const Row& row : frame.cells) {
    for (const ShownCell& cell : row) {
      if (!isBlank(cell) || cell.pen.reverse) continue;
      const Pen& p = cell.pen;
      const int count = ++counts[{p.foreground, p.background, p.bold, p.blink, p.reverse}];
      if (count > bestCount) {
        bestCount = count;
        best = p;
      }
    }
  }
  return best;
}

void FrameWriter::clearFor(const Frame& frame) {
  const Pen pen = clearingPen(frame);
  setPen(pen);
  view_.known = true;
  if (c_.clearScreen.empty()) {
    out_ += c_.expansions.of(c_.cursorAddress, 0, 0);
    for (Row& row : view_.cells) row.fill(ShownCell{kUnknownGlyph, {}});
  } else {
    out_ += c_.clearScreen;
    Pen erased;
    if (c_.backColourErase) erased.background = pen.background;
    for (Row& row : view_.cells) row.fill(ShownCell{U' ', erased});
  }
  setCursor(0, 0);
}

// What drawing one row changes of the view: kept to try ways of drawing it.
struct RowState {
  Row cells;
  Pen pen;
  TerminalView::Cursor cursor;
  int row;
  int column;
};

RowState FrameWriter::saveRow(int row) const {
  return {view_.cells[row], view_.pen, view_.cursor, view_.row, view_.column};
}

void FrameWriter::restoreRow(int row, const RowState& state) {
  view_.cells[row] = state.cells;
  view_.pen = state.pen;
  view_.cursor = state.cursor;
  view_.row = state.row;
  view_.column = state.column;
}

// Whether the row shifted at `column` matches the target in more cells than it does now.
bool FrameWriter::shiftMatchesMore(int row, int column, int shift, const Row& target) const {
  const Row& cells = view_.cells[row];
  int now = 0;
  int shifted = 0;
  for (int at = column; at < kColumns; ++at) {
    now += looksSame(cells[at], target[at]) ? 1 : 0;
    const int from = at - shift;
    if (from >= column && from < kColumns) shifted += looksSame(cells[from], target[at]) ? 1 : 0;
  }
  return shifted > now + (shift > 0 ? shift : -shift);
}

// A row whose text moved sideways is cheaper with characters inserted or deleted where it
// first changes: each shift of up to a few columns that looks worth it is tried, and the
// shortest way kept.
void FrameWriter::drawRow(int row, const Row& target) {
  constexpr int kLongestShift = 4;
  if (view_.cells[row] == target) return;
  int first = 0;
  while (first < kColumns && looksSame(view_.cells[row][first], target[first])) ++first;
  if (first == kColumns) return;
  if (c_.insertChars.empty() || c_.deleteChars.empty()) {
    drawRowAsIs(row, target);
    return;
  }
  const RowState before = saveRow(row);
  const std::size_t mark = out_.size();
  drawRowAsIs(row, target);
  std::string best = out_.substr(mark);
  RowState bestState = saveRow(row);
  for (int shift = -kLongestShift; shift <= kLongestShift; ++shift) {
    restoreRow(row, before);
    out_.resize(mark);
    if (shift == 0 || !shiftMatchesMore(row, first, shift, target)) continue;
    if (!shiftCells(row, first, shift)) continue;
    drawRowAsIs(row, target);
    if (out_.size() - mark < best.size()) {
      best = out_.substr(mark);
      bestState = saveRow(row);
    }
  }
  out_.resize(mark);
  out_ += best;
  restoreRow(row, bestState);
}

// Inserts (shift above 0) or deletes blanks at `column`; the cursor stays there. The blanks
// that come in take the pen's background where the terminal erases in it.
bool FrameWriter::shiftCells(int row, int column, int shift) {
  const int count = shift > 0 ? shift : -shift;
  if (column + count > kColumns) return false;
  out_ += moveTo(row, column);
  setCursor(row, column);
  Pen erased;
  if (c_.backColourErase) erased.background = view_.pen.background;
  const ShownCell blank{U' ', erased};
  Row& cells = view_.cells[row];
  if (shift > 0) {
    out_ += c_.expansions.of(c_.insertChars, count);
    std::copy_backward(cells.begin() + column, cells.end() - count, cells.end());
    std::fill(cells.begin() + column, cells.begin() + column + count, blank);
    return true;
  }
  out_ += count == 1 && !c_.deleteChar.empty() ? c_.deleteChar
                                               : c_.expansions.of(c_.deleteChars, count);
  std::copy(cells.begin() + column + count, cells.end(), cells.begin() + column);
  // On a wider terminal what comes in is what stood right of the form.
  const ShownCell incoming = size_.columns > kColumns ? ShownCell{kUnknownGlyph, {}} : blank;
  std::fill(cells.end() - count, cells.end(), incoming);
  return true;
}

void FrameWriter::drawRowAsIs(int row, const Row& target) {
  int column = 0;
  while (column < kColumns) {
    if (looksSame(view_.cells[row][column], target[column])) {
      ++column;
    } else if (isBlank(target[column])) {
      column = drawBlanks(row, column, target);
    } else {
      drawCell(row, column, target[column]);
      ++column;
    }
  }
}

bool FrameWriter::erases(const ShownCell& blank) const {
  // Without bce an erase leaves the terminal's default background.
  return !blank.pen.reverse && (c_.backColourErase || blank.pen.background < 0);
}

// A blank needs only its background: the pen in use keeps its foreground and attributes.
Pen FrameWriter::blankPen(const ShownCell& blank) const {
  const Pen& pen = view_.pen;
  if (!view_.known || blank.pen.reverse || pen.reverse) return blank.pen;
  Pen adapted = pen;
  adapted.background = blank.pen.background;
  if (adapted.background < 0 && pen.background >= 0) return blank.pen;
  return adapted;
}

// Draws the run of like blanks that starts at `column` up to its last cell that changes;
// returns the column after what it drew.
int FrameWriter::drawBlanks(int row, int column, const Row& target) {
  const ShownCell& blank = target[column];
  int end = column;
  while (end < kColumns && looksSame(target[end], blank)) ++end;
  int last = column;
  for (int at = column; at < end; ++at) {
    if (!looksSame(view_.cells[row][at], target[at])) last = at;
  }
  const bool canErase = erases(blank);
  if (scrollsAtEnd_ && row == kLastRow && last == kLastColumn && !canErase) {
    // The bottom right cell goes on its own.
    if (column == kLastColumn) {
      drawCell(row, column, blank);
      return kColumns;
    }
    last = kLastColumn - 1;
  }
  const int count = last + 1 - column;
  bool changesFurther = false;
  for (int at = last + 1; at < kColumns && !changesFurther; ++at) {
    changesFurther = !looksSame(view_.cells[row][at], target[at]);
  }

  // Printing may take a pending wrap to the next row; an erase must start where it is.
  const std::string printingMove = moveTo(row, column, true);
  const std::string erasingMove = moveTo(row, column, false);
  enum class Way { spaces, repeat, eraseChars, eraseLine };
  Way way = Way::spaces;
  std::string bytes = printingMove + std::string(static_cast<std::size_t>(count), ' ');
  std::size_t cost = bytes.size();
  auto consider = [&](Way candidate, const std::string& move, const std::string& operation,
                      std::size_t extra) {
    if (operation.empty() || move.size() + operation.size() + extra >= cost) return;
    way = candidate;
    cost = move.size() + operation.size() + extra;
    bytes = move + operation;
  };
  if (count > 1)
    consider(Way::repeat, printingMove, c_.expansions.of(c_.repeatChar, ' ', count), 0);
  if (canErase) {
    if (end == kColumns) consider(Way::eraseLine, erasingMove, c_.eraseLine, 0);
    // An erase leaves the cursor where it was: the next change in the row is further away.
    const std::size_t skip =
        changesFurther ? std::min(horizontal(row, column, last + 1).size(), std::size_t(count)) : 0;
    consider(Way::eraseChars, erasingMove, c_.expansions.of(c_.eraseChars, count), skip);
  }
  // The pen comes after the move: a change of colours keeps a pending wrap.
  const std::string move = way == Way::spaces || way == Way::repeat ? printingMove : erasingMove;
  out_ += move;
  setPen(blankPen(blank));
  out_ += bytes.substr(move.size());
  if (way == Way::eraseLine || way == Way::eraseChars) {
    setCursor(row, column);
    Pen erased;
    erased.background = view_.pen.background;
    const int to = way == Way::eraseLine ? kColumns : last + 1;
    for (int at = column; at < to; ++at) view_.cells[row][at] = ShownCell{U' ', erased};
    return to;
  }
  for (int at = column; at <= last; ++at) view_.cells[row][at] = ShownCell{U' ', view_.pen};
  afterLastPrinted(row, last);
  return last + 1;
}

void FrameWriter::drawCell(int row, int column, const ShownCell& cell) {
  out_ += moveTo(row, column, true);
  setPen(isBlank(cell) ? blankPen(cell) : cell.pen);
  std::string glyph = utf8Of(cell.glyph);
  if (scrollsAtEnd_ && row == kLastRow && column == kLastColumn) {
    if (c_.autoMarginsOff.empty() || c_.autoMarginsOn.empty()) {
      view_.cells[row][column] = cell;  // cannot be written without scrolling: left as it is
      return;
    }
    out_ += c_.autoMarginsOff + glyph + c_.autoMarginsOn;
    view_.cells[row][column] = ShownCell{cell.glyph, view_.pen};
    setCursor(row, column);
    return;
  }
  out_ += glyph;
  view_.cells[row][column] = ShownCell{cell.glyph, view_.pen};
  afterLastPrinted(row, column);
}

// Where the cursor is after a character was written at `column`.
void FrameWriter::afterLastPrinted(int row, int column) {
  if (column + 1 < size_.columns) {
    setCursor(row, column + 1);
  } else if (!c_.autoMargins) {
    setCursor(row, column);
  } else if (c_.eatsNewline) {
    view_.cursor = TerminalView::Cursor::pendingWrap;
    view_.row = row;
  } else {
    setCursor(row + 1, 0);
  }
}

std::string FrameWriter::penChange(const Pen& to) const {
  const Pen& from = view_.pen;
  if (view_.known && from == to) return "";
  const bool reset = !view_.known || (from.bold && !to.bold) || (from.blink && !to.blink) ||
                     (from.reverse && !to.reverse) || (to.foreground < 0 && from.foreground >= 0) ||
                     (to.background < 0 && from.background >= 0);
  std::string bytes;
  Pen base = from;
  if (reset) {
    bytes += c_.resetAttributes;
    base = Pen{};
  }
  if (to.foreground >= 0 && to.foreground != base.foreground) {
    bytes += c_.expansions.of(c_.foreground, to.foreground);
  }
  if (to.background >= 0 && to.background != base.background) {
    bytes += c_.expansions.of(c_.background, to.background);
  }
  if (to.bold && !base.bold) bytes += c_.bold;
  if (to.blink && !base.blink) bytes += c_.blink;
  if (to.reverse && !base.reverse) bytes += c_.reverse;
  return mergedSgr(bytes);
}

// The shortest way to a cell; when a character is printed next, a pending wrap at the end of
// the row above takes it to the start of the next at no cost.
std::string FrameWriter::moveTo(int row, int column, bool printing) const {
  using Cursor = TerminalView::Cursor;
  if (view_.cursor == Cursor::known && view_.row == row && view_.column == column) return "";
  if (printing && view_.cursor == Cursor::pendingWrap && view_.row + 1 == row && column == 0) {
    return "";
  }
  std::string best = c_.expansions.of(c_.cursorAddress, row, column);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  const std::string& cr = c_.carriageReturn;
  if (view_.cursor == Cursor::known) {
    for (const std::string& up_or_down : vertical(view_.row, row)) {
      consider(up_or_down + horizontal(row, view_.column, column));
      if (!cr.empty()) consider(cr + up_or_down + horizontal(row, 0, column));
    }
  } else if (view_.cursor == Cursor::pendingWrap && !cr.empty()) {
    // A carriage return ends the pending wrap on the row just written.
    for (const std::string& up_or_down : vertical(view_.row, row)) {
      consider(cr + up_or_down + horizontal(row, 0, column));
    }
  }
  return best;
}

// Ways from row `from` to row `to` in the same column. Moves within the form never scroll:
// the terminal has at least its rows.
std::vector<std::string> FrameWriter::vertical(int from, int to) const {
  constexpr int kMostSingleSteps = 4;
  if (from == to) return {""};
  const int distance = to > from ? to - from : from - to;
  const std::string& step = to > from ? c_.cursorDown : c_.cursorUp;
  const std::string& steps = to > from ? c_.cursorDownBy : c_.cursorUpBy;
  std::vector<std::string> ways;
  if (!step.empty() && distance <= kMostSingleSteps) {
    std::string repeated;
    for (int i = 0; i < distance; ++i) repeated += step;
    ways.push_back(std::move(repeated));
  }
  if (!steps.empty()) ways.push_back(c_.expansions.of(steps, distance));
  return ways;
}

// The shortest way along `row` from column `from` to `to`; long when there is none.
std::string FrameWriter::horizontal(int row, int from, int to) const {
  if (from == to) return "";
  std::string best = std::string(64, '-');
  auto consider = [&best](std::string candidate, bool possible = true) {
    if (possible && !candidate.empty() && candidate.size() < best.size()) {
      best = std::move(candidate);
    }
  };
  const int distance = to - from;
  consider(c_.expansions.of(c_.columnAddress, to), !c_.columnAddress.empty());
  if (distance > 0) {
    consider(c_.cursorRight, distance == 1);
    consider(c_.expansions.of(c_.cursorRightBy, distance), !c_.cursorRightBy.empty());
    consider(overwrite(row, from, to));
  } else {
    consider(c_.cursorLeft, distance == -1);
    consider(c_.expansions.of(c_.cursorLeftBy, -distance), !c_.cursorLeftBy.empty());
    if (!c_.carriageReturn.empty()) {
      if (to == 0)
        consider(c_.carriageReturn);
      else
        consider(c_.carriageReturn + horizontal(row, 0, to));
    }
  }
  return best;
}

// Writing the cells from `from` up to `to` again, when the pen in use shows each as it is.
std::string FrameWriter::overwrite(int row, int from, int to) const {
  if (!view_.known || to > kLastColumn) return "";
  std::string bytes;
  for (int at = from; at < to; ++at) {
    const ShownCell& cell = view_.cells[row][at];
    if (cell.glyph == kUnknownGlyph || !penShows(view_.pen, cell)) return "";
    bytes += utf8Of(cell.glyph);
  }
  return bytes;
}

}  // namespace

ShownCell shownCellOf(const Cell& cell, const TerminalCapabilities& capabilities, bool utf8) {
  const CellLook look = cellLook(cell.foreground, cell.background, capabilities.colours);
  ShownCell shown;
  shown.glyph = utf8 ? cp437Glyph(cell.byte) : static_cast<char32_t>(asciiStandIn(cell.byte));
  shown.pen =
      Pen{look.foreground, look.background, look.bold && !capabilities.bold.empty(),
          cell.blink && !capabilities.blink.empty(), look.reverse && !capabilities.reverse.empty()};
  return shown;
}

Frame frameOf(const Console& console, const TerminalCapabilities& capabilities, bool utf8) {
  Frame frame;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      frame.cells[row][column] = shownCellOf(console.cell(row + 1, column + 1), capabilities, utf8);
    }
  }
  frame.cursorRow = std::clamp(console.cursorRow(), 1, kRows) - 1;
  frame.cursorColumn = std::clamp(console.cursorColumn(), 1, kColumns) - 1;
  return frame;
}

std::string renderFrame(const TerminalCapabilities& capabilities, TerminalSize size,
                        TerminalView& view, const Frame& frame, bool placeCursor) {
  FrameWriter writer(capabilities, size, view);
  if (!view.known) writer.clearFor(frame);
  for (int row = 0; row < kRows; ++row) writer.drawRow(row, frame.cells[row]);
  if (placeCursor) writer.placeCursor(frame.cursorRow, frame.cursorColumn);
  return writer.take();
}

}  // namespace rs422
