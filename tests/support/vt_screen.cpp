// SPDX-License-Identifier: MIT
#include "vt_screen.hpp"

#include <algorithm>
#include <sstream>

namespace rs422::testing {
namespace {

// Splits at ';' or ':' and reads an empty field as 0: "5;;12" gives {5, 0, 12} and an empty text
// gives {0}, so n[0] exists for each caller.
std::vector<int> numbers(const std::string& parameters) {
  std::vector<int> out{0};
  for (char c : parameters) {
    if (c == ';' || c == ':') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // The cap after each digit keeps a long run of digits from overflowing int.
      out.back() = std::min(out.back() * 10 + (c - '0'), 100000);
    }
  }
  return out;
}

// A missing parameter and an explicit 0 both take the fallback, so CSI A and CSI 0 A each move up
// one row.
int first(const std::vector<int>& n, int fallback) {
  return n[0] == 0 ? fallback : n[0];
}

int second(const std::vector<int>& n, int fallback) {
  return n.size() < 2 || n[1] == 0 ? fallback : n[1];
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns, VtBehaviour behaviour)
    : rows_(rows),
      columns_(columns),
      behaviour_(behaviour),
      cells_(static_cast<std::size_t>(rows),
             std::vector<VtCell>(static_cast<std::size_t>(columns))),
      bottom_(rows - 1) {}

// Runs each byte through a state machine whose state, collected parameters and half-read UTF-8
// character are members, so a sequence split between two calls is carried on by the second. Text
// is printed or handled as a control, ESC leads to escape(), and a complete CSI sequence goes to
// csi().
void VtScreen::feed(std::string_view bytes) {
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    switch (state_) {
      case State::text:
        // Continuation bytes are joined only while a lead byte waits for them; a stray one falls
        // through to the last branch and takes a cell of its own.
        if (utf8Wanted_ > 0 && (u & 0xC0) == 0x80) {
          utf8_ += c;
          if (utf8_.size() == utf8Wanted_) {
            print(utf8_);
            utf8Wanted_ = 0;
          }
        } else if (c == '\x1B') {
          utf8Wanted_ = 0;
          state_ = State::escape;
        } else if (u < 0x20 || u == 0x7F) {
          control(c);
        } else if (u >= 0xC0) {
          utf8_ = std::string(1, c);
          utf8Wanted_ = utf8Length(u);
        } else {
          utf8Wanted_ = 0;
          print(std::string(1, c));
        }
        break;
      case State::escape:
        escape(c);
        break;
      case State::escapeIntermediate:
        state_ = State::text;  // the designated character set is taken as it is
        break;
      case State::csi:
        // A byte from 0x40 to 0x7E ends the sequence and selects its action; anything before it, a
        // leading '?' included, is kept as parameter text.
        if (u >= 0x40 && u <= 0x7E) {
          state_ = State::text;
          csi(c, parameters_);
        } else {
          parameters_ += c;
        }
        break;
      case State::osc:
        if (c == '\x07') state_ = State::text;
        if (c == '\x1B') state_ = State::oscEscape;
        break;
      case State::oscEscape:
        // ESC followed by anything but a backslash does not end the string, so skipping goes on.
        state_ = c == '\\' ? State::text : State::osc;
        break;
    }
  }
}

void VtScreen::escape(char c) {
  // Set first, so that a two-character sequence is finished by default and only the introducers
  // below choose another state.
  state_ = State::text;
  switch (c) {
    case '[':
      parameters_.clear();
      state_ = State::csi;
      break;
    case ']':
      state_ = State::osc;
      break;
    case '(':
    case ')':
    case '*':
    case '+':
      state_ = State::escapeIntermediate;
      break;
    case '7':
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case '8':
      row_ = savedRow_;
      column_ = savedColumn_;
      pendingWrap_ = false;
      break;
    case 'M':
      pendingWrap_ = false;
      // At the top margin the region moves down and the cursor stays; elsewhere the cursor moves
      // up, stopping at the first row.
      if (row_ == top_) {
        scrollDown(top_, bottom_, 1);
      } else if (row_ > 0) {
        --row_;
      }
      break;
    case 'D':
      lineFeed();
      break;
    case 'E':
      column_ = 0;
      lineFeed();
      break;
    // The screen is rebuilt at its size, so the cursor, pen, scroll region, bell count and answers
    // not yet taken all start afresh.
    case 'c':
      *this = VtScreen(rows_, columns_, behaviour_);
      break;
    default:
      break;  // keypad modes and the like change nothing on the screen
  }
}

void VtScreen::print(const std::string& glyph) {
  // The wrap left over from the last column happens only now, when another glyph comes. On 80
  // columns the 80th glyph leaves the cursor in column 80 and the 81st lands on the next row; a
  // carriage return and line feed between them would move down one row, not two.
  if (pendingWrap_) {
    column_ = 0;
    lineFeed();
  }
  VtCell& cell = cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)];
  // Copies the pen's attributes first; the glyph must follow, since the copy also brings the pen's
  // own blank glyph.
  cell = pen_;
  cell.glyph = glyph;
  lastGlyph_ = glyph;
  // In the last column there are three outcomes: a postponed wrap, a wrap at once, or, without
  // automatic margins, a cursor that stays so that the next glyph overwrites this one.
  if (column_ < columns_ - 1) {
    ++column_;
  } else if (behaviour_.autoMargins && behaviour_.eatsNewline) {
    pendingWrap_ = true;
  } else if (behaviour_.autoMargins) {
    column_ = 0;
    lineFeed();
  }
}

void VtScreen::control(char c) {
  switch (c) {
    case '\a':
      ++bells_;
      break;
    case '\r':
      column_ = 0;
      pendingWrap_ = false;
      break;
    case '\n':
    case '\v':
    case '\f':
      lineFeed();
      break;
    case '\b':
      if (column_ > 0) --column_;
      pendingWrap_ = false;
      break;
    case '\t':
      // Tab stops are every 8 columns: from column_ 3 to 8, from 8 to 16, and no further than the
      // last column. The cells passed over keep their contents.
      column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
      pendingWrap_ = false;
      break;
    default:
      break;  // shifts of the character set (SI, SO) and the rest
  }
}

void VtScreen::lineFeed() {
  pendingWrap_ = false;
  // Only the bottom margin scrolls. A cursor below the region moves down to the last row and then
  // stays there. The column is kept in each case.
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

VtCell VtScreen::blank() const {
  VtCell erased;
  if (behaviour_.eraseInBackground) erased.background = pen_.background;
  return erased;
}

// Both margins are zero-based and inclusive. Removing the top row shifts the rows after it up, and
// inserting at `bottom` puts those below the region back: with top 1 and bottom 3, A B C D E
// becomes A C D blank E.
void VtScreen::scrollUp(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    cells_.erase(cells_.begin() + top);
    cells_.insert(cells_.begin() + bottom,
                  std::vector<VtCell>(static_cast<std::size_t>(columns_), blank()));
  }
}

void VtScreen::scrollDown(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    cells_.erase(cells_.begin() + bottom);
    cells_.insert(cells_.begin() + top,
                  std::vector<VtCell>(static_cast<std::size_t>(columns_), blank()));
  }
}

// `from` is included and `to` is not. Both are clamped, so a count larger than the line erases
// just to its end.
void VtScreen::eraseCells(int row, int from, int to) {
  auto& line = cells_[static_cast<std::size_t>(row)];
  std::fill(line.begin() + std::clamp(from, 0, columns_),
            line.begin() + std::clamp(to, 0, columns_), blank());
}

void VtScreen::eraseInLine(int mode) {
  // Mode 0 erases from the cursor to the end, mode 1 from the start through the cursor's own cell,
  // and mode 2 the whole line.
  eraseCells(row_, mode == 0 ? column_ : 0, mode == 1 ? column_ + 1 : columns_);
}

void VtScreen::eraseInDisplay(int mode) {
  if (mode == 2 || mode == 3) {
    for (int r = 0; r < rows_; ++r) eraseCells(r, 0, columns_);
    return;
  }
  // Modes 0 and 1 split the cursor's row as a line erase does, then clear the whole rows below it
  // or above it.
  eraseInLine(mode);
  const int from = mode == 0 ? row_ + 1 : 0;
  const int to = mode == 0 ? rows_ : row_;
  for (int r = from; r < to; ++r) eraseCells(r, 0, columns_);
}

void VtScreen::clampCursor() {
  row_ = std::clamp(row_, 0, rows_ - 1);
  column_ = std::clamp(column_, 0, columns_ - 1);
  pendingWrap_ = false;
}

// Parameters apply from left to right, so "0;1" resets and then sets bold. CSI m without
// parameters arrives as {0} and resets the pen.
void VtScreen::sgr(const std::vector<int>& n) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) {
      pen_ = VtCell{};
    } else if (p == 1) {
      pen_.bold = true;
    } else if (p == 22) {
      pen_.bold = false;
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p == 7) {
      pen_.reverse = true;
    } else if (p == 27) {
      pen_.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen_.foreground = p - 30;
    } else if (p >= 90 && p <= 97) {
      pen_.foreground = p - 90 + 8;
    } else if (p == 39) {
      pen_.foreground = -1;
    } else if (p >= 40 && p <= 47) {
      pen_.background = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen_.background = p - 100 + 8;
    } else if (p == 49) {
      pen_.background = -1;
    } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? pen_.foreground : pen_.background) = n[i + 2];
      // Steps over the 5 and the colour number; read as attributes of their own, the rest of
      // "38;5;1" would turn on blink and bold.
      i += 2;
    }
  }
}

void VtScreen::csi(char final, const std::string& parameters) {
  if (parameters == "?7" && (final == 'h' || final == 'l')) {
    behaviour_.autoMargins = final == 'h';
    return;
  }
  // numbers() skips the leading sign, so without this return ">4;1m" would be taken for an
  // ordinary "4;1m" and set bold.
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) return;  // modes
  std::vector<int> n = numbers(parameters);
  auto& line = cells_[static_cast<std::size_t>(row_)];
  switch (final) {
    case 'm':
      sgr(n);
      return;
    case 'n':
      // A cursor position request: the answer goes back as the terminal's input.
      if (first(n, 0) == 6 && behaviour_.answersCursorRequests) {
        answers_ += "\x1b[" + std::to_string(row_ + 1) + ";" +
                    std::to_string(std::min(column_, columns_ - 1) + 1) + "R";
      }
      return;
    case 'H':
    case 'f':
      // Positions arrive counted from 1: "5;10H" gives row_ 4 and column_ 9. Cases that break may
      // leave the cursor outside the screen, and clampCursor() after the switch brings it back;
      // cases that return skip that.
      row_ = first(n, 1) - 1;
      column_ = second(n, 1) - 1;
      break;
    case 'A':
      row_ -= first(n, 1);
      break;
    case 'B':
    case 'e':
      row_ += first(n, 1);
      break;
    case 'C':
    case 'a':
      column_ += first(n, 1);
      break;
    case 'D':
      column_ -= first(n, 1);
      break;
    case 'E':
      row_ += first(n, 1);
      column_ = 0;
      break;
    case 'F':
      row_ -= first(n, 1);
      column_ = 0;
      break;
    case 'G':
    case '`':
      column_ = first(n, 1) - 1;
      break;
    case 'd':
      row_ = first(n, 1) - 1;
      break;
    case 'J':
      eraseInDisplay(n[0]);
      return;
    case 'K':
      eraseInLine(n[0]);
      return;
    case 'X':
      eraseCells(row_, column_, column_ + first(n, 1));
      return;
    case '@': {
      // Limited to the cells from the cursor to the edge: at column_ 78 of 80, a request for 5
      // inserts 2. The resize then drops what was pushed past the edge.
      const int count = std::min(first(n, 1), columns_ - column_);
      line.insert(line.begin() + column_, static_cast<std::size_t>(count), blank());
      line.resize(static_cast<std::size_t>(columns_));
      pendingWrap_ = false;
      return;
    }
    case 'P': {
      const int count = std::min(first(n, 1), columns_ - column_);
      line.erase(line.begin() + column_, line.begin() + column_ + count);
      // The rest of the line has moved left, and blanks fill the gap at the right edge.
      line.resize(static_cast<std::size_t>(columns_), blank());
      pendingWrap_ = false;
      return;
    }
    case 'L':
      // Only the rows from the cursor to the bottom margin move, and outside the region nothing
      // happens.
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, first(n, 1));
      return;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, first(n, 1));
      return;
    case 'S':
      scrollUp(top_, bottom_, first(n, 1));
      return;
    case 'T':
      scrollDown(top_, bottom_, first(n, 1));
      return;
    case 'b':
      for (int i = 0; i < first(n, 1); ++i) print(lastGlyph_);
      return;
    case 'r':
      // Without parameters the region is the whole screen again, top_ 0 and bottom_ rows_ - 1.
      // Setting it also sends the cursor to the top left.
      top_ = first(n, 1) - 1;
      bottom_ = second(n, rows_) - 1;
      row_ = 0;
      column_ = 0;
      break;
    default:
      return;  // window operations and the rest leave the screen alone
  }
  clampCursor();
}

// Both numbers must lie on the screen; the indexing does not check them.
const VtCell& VtScreen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// `length` counts cells, not bytes, so a multibyte glyph counts as one; the text stops at the
// right edge.
std::string VtScreen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column - 1; c < column - 1 + length && c < columns_; ++c) {
    out += cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c)].glyph;
  }
  return out;
}

bool VtScreen::hasAt(int row, int column, std::string_view wanted) const {
  return text(row, column, static_cast<int>(wanted.size())) == wanted;
}

std::string VtScreen::dump() const {
  std::ostringstream out;
  for (int r = 1; r <= rows_; ++r)
    out << (r < 10 ? " " : "") << r << "|" << text(r, 1, columns_) << "|\n";
  return out.str();
}

}  // namespace rs422::testing
