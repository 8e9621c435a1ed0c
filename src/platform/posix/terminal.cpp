#include "platform/posix/terminal.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/posix/terminal_glyphs.hpp"
#include "platform/posix/terminal_keys.hpp"
#include "platform/terminal_notice.hpp"

namespace rs422 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// Long enough for an escape sequence on a remote link, short enough that Escape feels prompt.
constexpr int kEscapeDelayMilliseconds = 25;
// Keys read ahead beyond this stay in the input buffer until the program takes some.
constexpr std::size_t kKeyQueueLimit = 256;

// The signal mask in effect, restored when a wait ends in any way.
class BlockedSignals {
 public:
  explicit BlockedSignals(const sigset_t& signals) {
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

timespec timespecOf(Clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
  return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

Terminal::Terminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error(
        "standard input and output must be a terminal: run it in a terminal window.");
  }
  // The character type only: number texts must not take a decimal comma from the locale.
  std::setlocale(LC_CTYPE, "");
  utf8_ = localeIsUtf8();
  if (tcgetattr(STDOUT_FILENO, &shellModes_) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's modes: ") +
                             std::strerror(errno));
  }
  // Installed before curses starts, which then leaves SIGINT and SIGTERM alone: it takes
  // over only signals still at their default.
  signals_ = installTerminalSignals(shellModes_);
  try {
    startCurses();
  } catch (...) {
    restoreSignals(signals_);
    throw;
  }
}

Terminal::~Terminal() {
  restore();
}

void Terminal::startCurses() {
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* name = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot drive this terminal (TERM=") +
                             (name != nullptr ? name : "") + ").");
  }
  set_term(screen_);
  raw();  // Ctrl-C, Ctrl-S and Ctrl-Z are keys like any other
  noecho();
  nonl();  // Enter reads as carriage return
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMilliseconds);
  curs_set(1);
  if (has_colors() && start_color() == OK) {
    colourCount_ = COLORS;
    pairs_ = ColourPairs(COLOR_PAIRS);
  }
  formVisible_ = terminalFitsForm(COLS, LINES);
  werase(stdscr);
  if (!formVisible_) showSmallTerminalNotice();
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::restore() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes_);
  restoreSignals(signals_);
}

void Terminal::restoreCleared(int foreground, int background) {
  const bool wasOpen = screen_ != nullptr;
  restore();
  if (!wasOpen) return;
  // Curses colour numbers are the ANSI ones; the bright PC colours are 90 to 97 in ANSI.
  const int fg = cursesColourOf(foreground % 16) + (foreground % 16 >= 8 ? 90 : 30);
  const int bg = cursesColourOf(background % 8) + 40;
  std::printf("\x1b[0;%d;%dm\x1b[H\x1b[2J\x1b[0m", fg, bg);
  std::fflush(stdout);
}

void Terminal::present(const Console& console, bool beforeWait) {
  if (screen_ == nullptr) return;
  if (console.bellCount() > bellsRung_) beep();
  bellsRung_ = console.bellCount();
  if (!frameDue(console, beforeWait)) return;
  lastFrame_ = Clock::now();
  if (formVisible_) {
    drawChangedCells(console);
  } else {
    copyModel(console);
  }
  shownRevision_ = console.revision();
  shownCursorRow_ = std::clamp(console.cursorRow(), 1, kRows);
  shownCursorColumn_ = std::clamp(console.cursorColumn(), 1, kColumns);
  drawnOnce_ = true;
  if (formVisible_) placeCursor();
  wnoutrefresh(stdscr);
  doupdate();
}

bool Terminal::frameDue(const Console& console, bool beforeWait) const {
  const bool changed = !drawnOnce_ || console.revision() != shownRevision_ ||
                       console.cursorRow() != shownCursorRow_ ||
                       console.cursorColumn() != shownCursorColumn_;
  if (!changed) return false;
  return beforeWait || Clock::now() - lastFrame_ >= kFrameInterval;
}

void Terminal::copyModel(const Console& console) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      shown_[row][column] = console.cell(row + 1, column + 1);
    }
  }
}

void Terminal::drawChangedCells(const Console& console) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = console.cell(row + 1, column + 1);
      if (drawnOnce_ && cell == shown_[row][column]) continue;
      shown_[row][column] = cell;
      drawCell(row, column, cell);
    }
  }
}

void Terminal::drawCell(int row, int column, const Cell& cell) {
  const CellLook look = cellLook(cell.foreground, cell.background, colourCount_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  if (cell.blink) attributes |= A_BLINK;
  short pair = 0;
  if (look.foreground >= 0) {
    const ColourPairs::Pair allocated = pairs_.pairFor(look.foreground, look.background);
    if (allocated.isNew) init_pair(allocated.number, look.foreground, look.background);
    pair = allocated.number;
  }
  // Always through the glyph table: a control byte is never sent to the terminal as such.
  const wchar_t text[2] = {
      utf8_ ? static_cast<wchar_t>(cp437Glyph(cell.byte)) : asciiStandIn(cell.byte), L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, attributes, pair, nullptr);
  // In the bottom-right cell the cursor cannot advance, so curses reports ERR after
  // storing the cell; that is expected.
  mvwadd_wch(stdscr, row, column, &glyph);
}

void Terminal::placeCursor() {
  wmove(stdscr, shownCursorRow_ - 1, shownCursorColumn_ - 1);
}

void Terminal::redrawWhole() {
  formVisible_ = terminalFitsForm(COLS, LINES);
  werase(stdscr);
  clearok(stdscr, TRUE);
  if (formVisible_) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) drawCell(row, column, shown_[row][column]);
    }
    placeCursor();
  } else {
    showSmallTerminalNotice();
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::showSmallTerminalNotice() {
  werase(stdscr);
  const std::vector<std::string> lines = smallTerminalNotice(COLS, LINES);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    mvwaddnstr(stdscr, static_cast<int>(index), 0, lines[index].c_str(),
               static_cast<int>(lines[index].size()));
  }
}

std::optional<std::string> Terminal::readKey() {
  wint_t input = 0;
  const int kind = wget_wch(stdscr, &input);
  if (kind == ERR) return std::nullopt;
  const bool isKeyCode = kind == KEY_CODE_YES;
  if (isKeyCode && input == KEY_RESIZE) {
    redrawWhole();
    return std::string();
  }
  return keyTextOf({isKeyCode, static_cast<int>(input)});
}

void Terminal::readWaitingKeys() {
  while (keys_.size() < kKeyQueueLimit) {
    const std::optional<std::string> key = readKey();
    if (!key) return;
    if (!key->empty()) keys_.push_back(*key);
  }
}

std::string Terminal::pollKey() {
  throwIfTerminated();
  if (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  if (screen_ == nullptr) return "";
  while (const std::optional<std::string> key = readKey()) {
    if (!key->empty()) return *key;
  }
  return "";
}

void Terminal::waitForInput(int alsoReadable, double timeoutSeconds) {
  // The waking signals stay blocked from the check of the flag until ppoll unblocks them
  // atomically, so one arriving in between still ends the sleep.
  BlockedSignals blocked(wakingSignals());
  const bool unlimited = timeoutSeconds < 0;
  // Bounded so the deadline cannot overflow; a NaN counts as no time at all.
  constexpr double kLongestSeconds = 1e7;
  const double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestSeconds) : 0.0;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  for (;;) {
    throwIfTerminated();
    if (screen_ != nullptr) readWaitingKeys();
    if (!keys_.empty()) return;
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {alsoReadable, POLLIN, 0}};
    const nfds_t count = alsoReadable >= 0 ? 2 : 1;
    timespec left{};
    if (!unlimited) left = timespecOf(std::max(deadline - Clock::now(), Clock::duration::zero()));
    const int ready = ppoll(watched, count, unlimited ? nullptr : &left, &blocked.previous());
    if (ready < 0 && errno == EINTR) continue;  // a signal: the flag or a resize is looked at
    if (ready <= 0) return;                     // the timeout, or a failure not to spin on
    // A terminal that hangs up stays readable for ever; it is gone, so the program ends.
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw TerminationRequest{SIGHUP};
    }
    if (screen_ != nullptr) readWaitingKeys();
    return;
  }
}

void Terminal::throwIfTerminated() const {
  if (const int signal = pendingTerminationSignal(); signal != 0) throw TerminationRequest{signal};
}

}  // namespace rs422
