/*
 * Turns a terminal's output bytes into a grid of cells, each holding one glyph as a UTF-8 string,
 * so that a test can read what stands on the screen. Bytes enter through feed, whose state machine
 * sends them to print, control, escape or csi. The state and any partial sequence are kept in the
 * object, so a sequence may be split between two calls. Cursor and margins count from 0 inside,
 * while the reading methods count from 1.
 */
#include "vt_screen.hpp"

#include <algorithm>
#include <sstream>

namespace rs422::bench {
namespace {

// Splits at semicolons and skips other non-digits. "5;12" gives {5, 12}, ";7" gives {0, 7} and an
// empty string gives {0}, so n[0] can be read without a size check.
std::vector<int> numbers(const std::string& parameters) {
  std::vector<int> out{0};
  for (char c : parameters) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// Zero and a missing number mean the same here: both give the fallback.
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

// Both sizes must be at least 1. The scroll region starts as the whole screen.
VtScreen::VtScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows),
             std::vector<std::string>(static_cast<std::size_t>(columns), " ")),
      bottom_(rows - 1) {}

void VtScreen::feed(std::string_view bytes) {
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    switch (state_) {
      case State::text:
        // Collects continuation bytes until the length announced by the lead byte is reached. E2
        // 94 80 arrives as three bytes but fills one cell.
        if (utf8Wanted_ > 0 && (u & 0xC0) == 0x80) {
          utf8_ += c;
          if (utf8_.size() == utf8Wanted_) {
            print(utf8_);
            utf8Wanted_ = 0;
          }
        } else if (c == '\x1B') {
          state_ = State::escape;
        } else if (u < 0x20 || u == 0x7F) {
          control(c);
        } else if (u >= 0xC0) {
          utf8_ = std::string(1, c);
          utf8Wanted_ = utf8Length(u);
        } else {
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
        // A byte from 0x40 to 0x7E ends the sequence and names the command; those before it are
        // gathered as parameters.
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
        // ESC ends the string only when a backslash follows; after any other byte the string goes
        // on.
        state_ = c == '\\' ? State::text : State::osc;
        break;
    }
  }
}

void VtScreen::escape(char c) {
  // Text is the default next state; only the cases that open a longer sequence override it.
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
      // Moving up from the top margin scrolls the region down and leaves the cursor where it is.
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
    // Replacing the whole object also resets margins, saved cursor, last glyph and parser state.
    case 'c':
      *this = VtScreen(rows_, columns_);
      break;
    default:
      break;  // keypad modes and the like change nothing on the screen
  }
}

void VtScreen::print(const std::string& glyph) {
  // A glyph in the last column leaves the cursor there, and the wrap waits for the next glyph.
  // Without this delay, filling the bottom right cell would scroll the screen.
  if (pendingWrap_) {
    column_ = 0;
    lineFeed();
    pendingWrap_ = false;
  }
  cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = glyph;
  lastGlyph_ = glyph;
  if (column_ == columns_ - 1) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void VtScreen::control(char c) {
  switch (c) {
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
      // Tab stops lie 8 columns apart: column 3 goes to 8, and 8 to 16. On 80 columns, 77 would
      // give 80 and is held at 79.
      column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
      break;
    default:
      break;
  }
}

void VtScreen::lineFeed() {
  pendingWrap_ = false;
  // Only the bottom margin scrolls. Below the region the cursor moves down and stops at the last
  // row.
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

// Each pass removes the top row and puts a blank one at the bottom, so the row count and the rows
// outside the region stay as they were. Needs 0 <= top <= bottom < rows_.
void VtScreen::scrollUp(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    cells_.erase(cells_.begin() + top);
    cells_.insert(cells_.begin() + bottom,
                  std::vector<std::string>(static_cast<std::size_t>(columns_), " "));
  }
}

void VtScreen::scrollDown(int top, int bottom, int count) {
  for (int i = 0; i < count; ++i) {
    cells_.erase(cells_.begin() + bottom);
    cells_.insert(cells_.begin() + top,
                  std::vector<std::string>(static_cast<std::size_t>(columns_), " "));
  }
}

void VtScreen::eraseInLine(int mode) {
  auto& line = cells_[static_cast<std::size_t>(row_)];
  // Mode 0 clears from the cursor to the end, mode 1 from the start through the cursor, and other
  // values the whole line.
  int from = mode == 0 ? column_ : 0;
  int to = mode == 1 ? column_ + 1 : columns_;
  std::fill(line.begin() + from, line.begin() + to, " ");
}

void VtScreen::eraseInDisplay(int mode) {
  if (mode == 2 || mode == 3) {
    for (auto& line : cells_) std::fill(line.begin(), line.end(), " ");
    return;
  }
  // The cursor's row is cleared in part; the loop then blanks the whole rows below it (mode 0) or
  // above it.
  eraseInLine(mode);
  int from = mode == 0 ? row_ + 1 : 0;
  int to = mode == 0 ? rows_ : row_;
  for (int r = from; r < to; ++r) {
    auto& line = cells_[static_cast<std::size_t>(r)];
    std::fill(line.begin(), line.end(), " ");
  }
}

void VtScreen::clampCursor() {
  row_ = std::clamp(row_, 0, rows_ - 1);
  column_ = std::clamp(column_, 0, columns_ - 1);
  pendingWrap_ = false;
}

void VtScreen::csi(char final, const std::string& parameters) {
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) return;  // modes
  std::vector<int> n = numbers(parameters);
  auto& line = cells_[static_cast<std::size_t>(row_)];
  // Cases that place the cursor break out to clampCursor, so they may overshoot the screen. The
  // others return and skip the clamp.
  switch (final) {
    case 'H':
    case 'f':
      // Parameters count from 1: "5;10" gives row_ 4 and column_ 9.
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
    case 'X': {
      int end = std::min(columns_, column_ + first(n, 1));
      std::fill(line.begin() + column_, line.begin() + end, " ");
      return;
    }
    case '@': {
      int count = std::min(first(n, 1), columns_ - column_);
      line.insert(line.begin() + column_, static_cast<std::size_t>(count), " ");
      // Cuts off the cells pushed past the right edge, so the line keeps its width.
      line.resize(static_cast<std::size_t>(columns_));
      return;
    }
    case 'P': {
      int count = std::min(first(n, 1), columns_ - column_);
      line.erase(line.begin() + column_, line.begin() + column_ + count);
      line.resize(static_cast<std::size_t>(columns_), " ");
      return;
    }
    case 'L':
      // The cursor's row serves as the top of the scroll, so the rows above it stay. Outside the
      // region nothing happens.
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
      // Repeats go through print, so they wrap and scroll like typed text.
      for (int i = 0; i < first(n, 1); ++i) print(lastGlyph_);
      return;
    case 'r':
      top_ = first(n, 1) - 1;
      bottom_ = second(n, rows_) - 1;
      row_ = 0;
      column_ = 0;
      break;
    default:
      return;  // colours (m) and the rest leave the characters alone
  }
  clampCursor();
}

std::string VtScreen::text(int row, int column, int length) const {
  std::string out;
  // length counts cells, not bytes, and the text comes out shorter when it reaches the right edge.
  for (int c = column - 1; c < column - 1 + length && c < columns_; ++c) {
    out += cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c)];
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

}  // namespace rs422::bench
