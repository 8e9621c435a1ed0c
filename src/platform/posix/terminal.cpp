// SPDX-License-Identifier: MIT
#include "platform/posix/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <utility>

#include "platform/posix/locale_codeset.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal_colours.hpp"
#include "platform/terminal_notice.hpp"

namespace rs422 {
namespace {

// Long enough for an escape sequence on a remote link, short enough that Escape feels prompt.
constexpr double kEscapeDelaySeconds = 0.025;
// Keys read ahead beyond this stay in the input buffer until the program takes some.
constexpr std::size_t kKeyQueueLimit = 256;
// How long the last frames may take at the end: the terminal gets this long without taking
// anything, and this long in all.
constexpr double kExitStallSeconds = 1.0;
constexpr double kExitLimitSeconds = 5.0;
// Giving the terminal back to the shell for a stop does not wait for a slow terminal.
constexpr double kStopDrainSeconds = 0.1;
// A termination signal ends the terminal's waits within this.
constexpr double kTerminationWaitSeconds = 0.1;
// At the end the answer to a request still out may take this long, so that it does not reach
// the shell as typed text.
constexpr double kExitAnswerSeconds = 0.2;
// The cursor position request (DSR 6); the answer comes in the input.
constexpr std::string_view kCursorRequest = "\x1b[6n";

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

timespec timespecOf(double seconds) {
  seconds = std::max(seconds, 0.0);
  const auto whole = static_cast<time_t>(seconds);
  return {whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
}

// What bytes 0x80..0xFF are in the locale's 8-bit character set.
std::array<char32_t, 128> highCharactersOfLocale() {
  std::array<char32_t, 128> characters{};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, &c, 1, &state) == 1) {
      characters[byte - 0x80] = static_cast<char32_t>(wide);
    }
  }
  return characters;
}

double escapeDelayFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");  // milliseconds, as curses programs read it
  if (text == nullptr || *text == '\0') return kEscapeDelaySeconds;
  char* end = nullptr;
  const long milliseconds = std::strtol(text, &end, 10);
  if (*end != '\0' || milliseconds < 0 || milliseconds > 10000) return kEscapeDelaySeconds;
  return static_cast<double>(milliseconds) / 1000.0;
}

bool isX(const std::string& key) {
  return key == "X" || key == "x";
}

}  // namespace

TerminalSetup TerminalSetup::fromEnvironment() {
  TerminalSetup setup;
  setup.input = STDIN_FILENO;
  setup.output = STDOUT_FILENO;
  const char* type = std::getenv("TERM");
  setup.type = type != nullptr ? type : "";
  // The character type only: number texts must not take a decimal comma from the locale.
  std::setlocale(LC_CTYPE, "");
  setup.utf8 = localeIsUtf8();
  if (!setup.utf8) setup.highCharacters = highCharactersOfLocale();
  setup.escapeDelaySeconds = escapeDelayFromEnvironment();
  setup.monotonicSeconds = monotonicNow;
  return setup;
}

Terminal::Terminal() : Terminal(TerminalSetup::fromEnvironment()) {}

Terminal::Terminal(TerminalSetup setup) : setup_(std::move(setup)), decoder_(KeyDecoderSettings{}) {
  if (!setup_.monotonicSeconds) setup_.monotonicSeconds = monotonicNow;
  if (!isatty(setup_.input) || !isatty(setup_.output)) {
    throw std::runtime_error(
        "standard input and output must be a terminal: run it in a terminal window.");
  }
  capabilities_ = loadCapabilities(setup_.type);
  decoder_ = KeyDecoder(KeyDecoderSettings{capabilities_.keys, setup_.utf8, setup_.highCharacters,
                                           setup_.escapeDelaySeconds});
  if (tcgetattr(setup_.input, &inputModes_) != 0 || tcgetattr(setup_.output, &outputModes_) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's modes: ") +
                             std::strerror(errno));
  }
  enterBytes_ = capabilities_.enterFullScreen + capabilities_.keypadOn;
  undoBytes_ = capabilities_.keypadOff + capabilities_.resetAttributes +
               capabilities_.cursorNormal + capabilities_.leaveFullScreen;
  takeOver();
}

Terminal::~Terminal() {
  restore();
}

void Terminal::takeOver() {
  output_.emplace(setup_.output);
  signals_ = installTerminalSignals(TerminalUndo{setup_.input, inputModes_, output_->descriptor(),
                                                 undoBytes_, output_->sharedDescriptor(),
                                                 output_->sharedFlags()});
  applyModes(rawModesOf(inputModes_), rawModesOf(outputModes_));
  active_ = true;
  showAfresh(true);
  writeOutput();
}

void Terminal::restore() {
  leave("");
}

void Terminal::restoreCleared(int foreground, int background) {
  leave(clearedScreenBytes(foreground, background));
}

void Terminal::leave(const std::string& afterwards) {
  if (!active_) return;
  frames_.nextView() = TerminalView{};
  frames_.push(undoBytes_ + afterwards);
  drainOutput(kExitLimitSeconds);
  awaitAnswer(kExitAnswerSeconds);
  applyModes(inputModes_, outputModes_);
  output_.reset();
  restoreSignals(signals_);
  active_ = false;
}

// The screen drawn whole: after a clear, the form from the last model, or the notice.
void Terminal::showAfresh(bool enterFullScreen) {
  size_ = currentSize();
  formVisible_ = terminalFitsForm(size_.columns, size_.rows);
  std::string bytes = enterFullScreen ? enterBytes_ : "";
  TerminalView& view = frames_.nextView();
  view = TerminalView{};
  if (!formVisible_) {
    bytes += noticeBytes();
  } else if (drawnOnce_) {
    bytes += renderFrame(capabilities_, size_, view, latest_);
  }
  // Whether the terminal answers at all is asked once, with the first bytes it is sent.
  if (answers_.unasked()) {
    bytes += cursorRequest(view);
    answers_.asked(now());
  }
  frames_.push(std::move(bytes));
}

// The request for the cursor's position, from a row other than the first: an answer from row
// 1 would read as F3 with a modifier. A cursor left there, or not known, is moved to row 2 for
// it, and a cursor placed on row 1 goes back.
std::string Terminal::cursorRequest(TerminalView& view) const {
  if (view.cursor == TerminalView::Cursor::known && view.row != 0) {
    return std::string(kCursorRequest);
  }
  std::string bytes = expand(capabilities_.cursorAddress, 1, 0) + std::string(kCursorRequest);
  if (view.cursor == TerminalView::Cursor::known) {
    bytes += expand(capabilities_.cursorAddress, view.row, view.column);
  } else {
    view.cursor = TerminalView::Cursor::known;
    view.row = 1;
    view.column = 0;
  }
  return bytes;
}

std::string Terminal::noticeBytes() const {
  std::string bytes = capabilities_.resetAttributes + capabilities_.clearScreen;
  const std::vector<std::string> lines = smallTerminalNotice(size_.columns, size_.rows);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    bytes += expand(capabilities_.cursorAddress, static_cast<int>(index), 0) + lines[index];
  }
  return bytes;
}

// The whole terminal blank in the PC colours, the cursor home, and the attributes off again.
std::string Terminal::clearedScreenBytes(int foreground, int background) const {
  const CellLook look = cellLook(foreground % 16, background % 8, capabilities_.colours);
  Frame blank;
  for (auto& row : blank.cells) row.fill(ShownCell{U' ', Pen{look.foreground, look.background}});
  TerminalView view;
  // Clearing in the colours needs bce; elsewhere spaces paint them.
  std::string bytes = renderFrame(capabilities_, size_, view, blank);
  const bool paintsBeyondForm = !capabilities_.backColourErase && look.background >= 0 &&
                                (size_.columns > kColumns || size_.rows > kRows);
  if (paintsBeyondForm) {
    for (int row = 0; row < size_.rows; ++row) {
      const int from = row < kRows ? kColumns : 0;
      if (from >= size_.columns) continue;
      // The bottom right cell would scroll the screen on some terminals: left out.
      const int count = size_.columns - from - (row == size_.rows - 1 ? 1 : 0);
      bytes += expand(capabilities_.cursorAddress, row, from) + std::string(count, ' ');
    }
  }
  if (paintsBeyondForm) bytes += expand(capabilities_.cursorAddress, 0, 0);
  return bytes + capabilities_.resetAttributes;
}

void Terminal::present(const Console& console, bool beforeWait) {
  if (!active_) return;
  serviceSignals();
  if (answers_.awaiting() && !hungUp_) takeAnswers();
  if (console.bellCount() != bellsRung_) {
    bellsRung_ = console.bellCount();
    frames_.ringBell(!capabilities_.ringBell.empty() ? capabilities_.ringBell
                                                     : capabilities_.visibleBell);
  }
  const bool changed = !drawnOnce_ || console.revision() != shownRevision_ ||
                       console.cursorRow() != shownCursorRow_ ||
                       console.cursorColumn() != shownCursorColumn_;
  if ((changed || (beforeWait && cursorToPlace_)) && pacer_.due(now(), beforeWait)) {
    updateLatest(console);
    shownRevision_ = console.revision();
    shownCursorRow_ = console.cursorRow();
    shownCursorColumn_ = console.cursorColumn();
    drawnOnce_ = true;
    pacer_.sent(now());
    queueFrame(beforeWait);
  }
  writeOutput();
}

// The frame of the console model, converted again only where cells changed since.
void Terminal::updateLatest(const Console& console) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = console.cell(row + 1, column + 1);
      Cell& known = model_[row][column];
      if (drawnOnce_ && cell == known) continue;
      known = cell;
      latest_.cells[row][column] = shownCellOf(cell, capabilities_, setup_.utf8);
    }
  }
  latest_.cursorRow = std::clamp(console.cursorRow(), 1, kRows) - 1;
  latest_.cursorColumn = std::clamp(console.cursorColumn(), 1, kColumns) - 1;
}

// The newest model as the next frame; while the notice shows, it waits for the form. A frame
// that may be skipped leaves the cursor where drawing ended: the next complete one places it.
// While the terminal has not answered the request after the last frame, the frame is held,
// and frames made meanwhile merge into it.
void Terminal::queueFrame(bool placeCursor) {
  if (!formVisible_) {
    heldFrame_ = false;  // the form is drawn whole when it shows again
    return;
  }
  const double time = now();
  if (!answers_.mayWrite(time)) {
    heldFrame_ = true;
    heldPlacesCursor_ = heldPlacesCursor_ || placeCursor;
    return;
  }
  placeCursor = placeCursor || (heldFrame_ && heldPlacesCursor_);
  heldFrame_ = heldPlacesCursor_ = false;
  TerminalView& view = frames_.nextView();
  std::string bytes = renderFrame(capabilities_, size_, view, latest_, placeCursor);
  if (!bytes.empty() && answers_.requesting()) {
    bytes += cursorRequest(view);
    answers_.asked(time);
  }
  // Pushed even when empty: it replaces a frame still waiting that shows an older model.
  frames_.push(std::move(bytes));
  cursorToPlace_ = !placeCursor;
}

void Terminal::writeOutput() {
  if (heldFrame_ && answers_.mayWrite(now())) queueFrame(false);
  if (output_) frames_.writeSome(output_->descriptor());
}

// Reads what has come in, for the answers in it; keys read meanwhile wait for pollKey. A
// terminal that has hung up is left to pollKey and waitForInput to find.
void Terminal::takeAnswers() {
  try {
    readInput();
  } catch (const TerminationRequest&) {
    hungUp_ = true;
  }
}

// Waits up to `limit` for the answer to the request still out, reading the keys meanwhile.
void Terminal::awaitAnswer(double limitSeconds) {
  const double deadline = now() + limitSeconds;
  while (answers_.awaiting() && !hungUp_ && pendingTerminationSignal() == 0) {
    const double left = deadline - now();
    if (left <= 0.0) return;
    pollfd readable{setup_.input, POLLIN, 0};
    const timespec wait = timespecOf(std::min(left, kTerminationWaitSeconds));
    if (ppoll(&readable, 1, &wait, nullptr) < 0 && errno != EINTR) return;
    takeAnswers();
  }
}

// Writes what is queued until it is all out, the terminal stops taking it or a termination
// signal comes.
void Terminal::drainOutput(double limitSeconds) {
  if (!output_) return;
  const double start = now();
  double lastProgress = start;
  while (frames_.writeSome(output_->descriptor()) == FrameQueue::Progress::wouldBlock) {
    const double stall = std::min(lastProgress + kExitStallSeconds, start + limitSeconds) - now();
    if (stall <= 0.0 || pendingTerminationSignal() != 0) return;
    pollfd writable{output_->descriptor(), POLLOUT, 0};
    const timespec wait = timespecOf(std::min(stall, kTerminationWaitSeconds));
    const int ready = ppoll(&writable, 1, &wait, nullptr);
    if (ready > 0 && (writable.revents & POLLOUT) != 0) lastProgress = now();
    if (ready > 0 && (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  }
}

void Terminal::serviceSignals() {
  if (takeStopRequest()) stopForShell();
  if (takeContinue()) {
    // The shell may have put the terminal in its own modes meanwhile. In the background this
    // stops the program again (SIGTTOU) until the shell continues it in front.
    applyModes(rawModesOf(inputModes_), rawModesOf(outputModes_));
    takeResize();
    showAfresh(true);
  }
  if (takeResize()) showAfresh(false);
}

// SIGTSTP from outside: the terminal goes back as the shell left it, and the process stops.
void Terminal::stopForShell() {
  frames_.nextView() = TerminalView{};
  frames_.push(undoBytes_);
  drainOutput(kStopDrainSeconds);
  awaitAnswer(kStopDrainSeconds);
  applyModes(inputModes_, outputModes_);
  stopAsAsked();
}

void Terminal::applyModes(const termios& input, const termios& output) const {
  tcsetattr(setup_.input, TCSANOW, &input);
  tcsetattr(setup_.output, TCSANOW, &output);
}

TerminalSize Terminal::currentSize() const {
  winsize size{};
  if (ioctl(setup_.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return {size.ws_col, size.ws_row};
  }
  if (capabilities_.describedColumns > 0 && capabilities_.describedLines > 0) {
    return {capabilities_.describedColumns, capabilities_.describedLines};
  }
  return {kColumns, kRows};
}

void Terminal::takeKeys(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& key : keys) {
    if (key.cursorReport) {
      answers_.answered(now());
    } else if (key.refused) {
      frames_.ringBell(!capabilities_.ringBell.empty() ? capabilities_.ringBell
                                                       : capabilities_.visibleBell);
    } else if (formVisible_ || isX(key.text)) {
      // Under the notice the form cannot be seen: only "X" may act.
      keys_.push_back(key.text);
    }
  }
}

// Reads what the keyboard has sent, without waiting; a terminal that has hung up ends the
// program.
void Terminal::readInput() {
  // Just woken by input: read without a second look. Should that find nothing after all (the
  // shell may have read it during a stop), the look decides.
  bool unlooked = std::exchange(inputReadable_, false);
  while (keys_.size() < kKeyQueueLimit) {
    if (!unlooked) {
      pollfd readable{setup_.input, POLLIN, 0};
      const int ready = poll(&readable, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      if ((readable.revents & POLLIN) == 0) throw TerminationRequest{SIGHUP};
    }
    const bool looked = !std::exchange(unlooked, false);
    char bytes[256];
    const ssize_t count = read(setup_.input, bytes, sizeof bytes);
    if (count > 0) {
      takeKeys(decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), now()));
      // Less than asked for: that was all there was. What comes after is read next time,
      // without another look now on the way from a key to its command.
      if (static_cast<std::size_t>(count) < sizeof bytes) break;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      break;
    } else if (!looked) {
      continue;
    } else {
      throw TerminationRequest{SIGHUP};
    }
  }
  if (decoder_.deadline()) takeKeys(decoder_.expire(now()));
}

std::string Terminal::pollKey() {
  throwIfTerminated();
  if (active_) {
    serviceSignals();
    if (keys_.empty()) readInput();
    writeOutput();
  }
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void Terminal::waitForInput(bool alsoPort, double timeoutSeconds) {
  const int alsoReadable = alsoPort && setup_.portDescriptor ? setup_.portDescriptor() : -1;
  // The waking signals stay blocked from the check of the flags until ppoll unblocks them
  // atomically, so one arriving in between still ends the sleep.
  BlockedSignals blocked(terminalWakingSignals());
  const bool unlimited = timeoutSeconds < 0;
  // Bounded so the deadline cannot overflow; a NaN counts as no time at all.
  constexpr double kLongestSeconds = 1e7;
  const double deadline =
      now() + (timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestSeconds) : 0.0);
  for (;;) {
    throwIfTerminated();
    if (active_) {
      serviceSignals();
      readInput();
      writeOutput();
    }
    if (!keys_.empty()) return;
    if (active_ && cursorToPlace_) queueFrame(true);
    pollfd watched[3];
    nfds_t count = 0;
    int input = -1;
    int port = -1;
    if (active_) {
      input = static_cast<int>(count);
      watched[count++] = {setup_.input, POLLIN, 0};
    }
    if (alsoReadable >= 0) {
      port = static_cast<int>(count);
      watched[count++] = {alsoReadable, POLLIN, 0};
    }
    if (active_ && !frames_.empty() && !frames_.gone()) {
      watched[count++] = {output_->descriptor(), POLLOUT, 0};
    }
    double until = unlimited ? kLongestSeconds : deadline - now();
    if (const std::optional<double> escape = decoder_.deadline()) {
      until = std::min(until, *escape - now());
    }
    if (const std::optional<double> answer = answers_.deadline(); answer && heldFrame_) {
      until = std::min(until, *answer - now());  // the held frame goes without the answer
    }
    const timespec wait = timespecOf(until);
    const int ready = ppoll(watched, count, &wait, &blocked.previous());
    if (ready < 0 && errno == EINTR) continue;  // a signal: the flags are looked at
    if (ready < 0) return;                      // a failure not to spin on
    inputReadable_ = input >= 0 && (watched[input].revents & POLLIN) != 0;
    if (port >= 0 && watched[port].revents != 0) return;
    if (!unlimited && now() >= deadline) {
      if (active_) readInput();
      return;
    }
    if (input >= 0 && (watched[input].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (watched[input].revents & POLLIN) == 0) {
      // A terminal that hangs up stays readable for ever; it is gone, so the program ends.
      throw TerminationRequest{SIGHUP};
    }
  }
}

void Terminal::throwIfTerminated() const {
  if (const int signal = pendingTerminationSignal(); signal != 0) throw TerminationRequest{signal};
}

}  // namespace rs422
