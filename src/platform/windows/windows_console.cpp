// SPDX-License-Identifier: MIT
#include "platform/windows/windows_console.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "platform/terminal_notice.hpp"
#include "platform/termination.hpp"
#include "platform/windows/console_control.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/system_errors.hpp"

namespace rs422 {
namespace {

using Clock = std::chrono::steady_clock;

// Steady time, for the frame pacer: setting the system's clock does not disturb it.
double secondsNow() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Keys read ahead beyond this stay in the console's input until the program takes some.
constexpr std::size_t kKeyQueueLimit = 256;
constexpr DWORD kInputRecordsPerRead = 64;
// Ctrl+C and Ctrl+Break go to the control handler, size changes come as events, and quick
// edit is off: a click in the window must not stop the program's output while it selects.
constexpr DWORD kInputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
constexpr WORD kPlainAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr DWORD kCursorSize = 25;  // percent of the cell, the console's usual underline

// The names CONIN$ and CONOUT$ reach the console itself, even where the standard handles are
// redirected to a file or a pipe.
HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Resetting the handle makes a second call harmless, which the constructor's failure path and
// restore() rely on.
void closeIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// A negative timeout waits without end. Others are rounded up, so that a short wait does not
// become a busy loop of zero waits: 0.0001 s gives 0.1 + 0.999, cut to 1 ms. The longest, 1e6 s,
// is 1e9 ms and fits a DWORD.
DWORD waitMilliseconds(double timeoutSeconds) {
  if (timeoutSeconds < 0) return INFINITE;
  // Bounded so that the count cannot overflow; a NaN counts as no time at all.
  constexpr double kLongestSeconds = 1e6;
  const double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestSeconds) : 0.0;
  return static_cast<DWORD>(seconds * 1000.0 + 0.999);
}

CHAR_INFO charInfoOf(const Cell& cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = consoleCharacter(cell.byte);
  info.Attributes = consoleAttribute(cell);
  return info;
}

// Covers the whole buffer, not just the window. Characters and attributes are filled separately,
// so both calls are needed to remove old text and old colours.
void fillBuffer(HANDLE screen, WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(screen, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(screen, attribute, cells, COORD{0, 0}, &written);
}

}  // namespace

WindowsConsole::WindowsConsole(PortEvent portEvent) : portEvent_(std::move(portEvent)) {
  input_ = openConsole(L"CONIN$");
  ownScreen_ = openConsole(L"CONOUT$");
  DWORD outputMode = 0;
  // The input mode read here is the one that restore() gives back. The output mode is not kept:
  // reading it only proves that the handle is a console.
  if (input_ == INVALID_HANDLE_VALUE || ownScreen_ == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(input_, &inputMode_) || !GetConsoleMode(ownScreen_, &outputMode)) {
    closeIfOpen(input_);
    closeIfOpen(ownScreen_);
    throw std::runtime_error(
        "there is no console: run it in a console window (Command Prompt, PowerShell or "
        "Windows Terminal).");
  }
  // A destructor does not run for an object whose constructor throws, so a half-finished takeover
  // is undone here.
  try {
    takeOver();
  } catch (...) {
    restore();
    closeIfOpen(input_);
    closeIfOpen(ownScreen_);
    throw;
  }
}

WindowsConsole::~WindowsConsole() {
  restore();
  closeIfOpen(input_);
  closeIfOpen(ownScreen_);
}

// The form gets a screen buffer of its own, so that the console's buffer keeps its text,
// colours and cursor untouched until the program ends.
void WindowsConsole::takeOver() {
  screen_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen_ == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot make a console screen buffer: " + systemWords(GetLastError()));
  }
  // The bell rings; nothing wraps or scrolls.
  SetConsoleMode(screen_, ENABLE_PROCESSED_OUTPUT);
  // The handler is given the console's own screen, its input and the mode saved before any change,
  // and is installed before the input mode and the active screen are switched.
  installConsoleControl({ownScreen_, input_, inputMode_});
  SetConsoleMode(input_, kInputMode);
  const CONSOLE_CURSOR_INFO cursor{kCursorSize, TRUE};
  SetConsoleCursorInfo(screen_, &cursor);
  SetConsoleActiveScreenBuffer(screen_);
  // sized_ is still false here, so this first call always sets the buffer's size and draws,
  // provided the console reports its size.
  followWindowSize();
}

void WindowsConsole::restore() {
  if (restored_) return;
  restored_ = true;
  // Without a screen buffer takeOver() stopped at its first step, before it changed the input mode
  // or installed the handler, so there is nothing to give back.
  if (screen_ == INVALID_HANDLE_VALUE) return;
  // The console's own buffer is made active before ours is closed, so the window is never left on
  // a buffer that is going away.
  SetConsoleActiveScreenBuffer(ownScreen_);
  SetConsoleMode(input_, inputMode_);
  uninstallConsoleControl();
  closeIfOpen(screen_);
}

void WindowsConsole::restoreCleared(int foreground, int background) {
  // Noted before restore() sets the flag. If the console was already given back, its buffer may
  // hold newer text, and it is not cleared.
  const bool wasOpen = !restored_;
  restore();
  if (!wasOpen || ownScreen_ == INVALID_HANDLE_VALUE) return;
  // The masks keep 16 foreground and 8 background colours: a background of 9 becomes 1.
  const Cell blank{' ', static_cast<std::uint8_t>(foreground & 15),
                   static_cast<std::uint8_t>(background & 7), false};
  fillBuffer(ownScreen_, consoleAttribute(blank));
  SetConsoleCursorPosition(ownScreen_, COORD{0, 0});
}

void WindowsConsole::present(const Console& console, bool beforeWait) {
  if (restored_) return;
  // Rung ahead of the frame check, so a skipped frame does not hold the bell back. Several bells
  // since the last call sound as one.
  if (console.bellCount() > bellsRung_) {
    DWORD written = 0;
    WriteConsoleW(screen_, L"\a", 1, &written, nullptr);
  }
  bellsRung_ = console.bellCount();
  // Before a wait the size is looked up even without an event, since no later call may come for a
  // while to notice it.
  if (sizeChanged_ || beforeWait) followWindowSize();
  if (!frameDue(console, beforeWait)) return;
  pacer_.sent(secondsNow());
  const CellGrid wanted = cellsOf(console);
  // While the window is too small nothing is drawn, but the cells and cursor are still recorded
  // below, so that drawWhole() can paint the latest form once it fits.
  if (formVisible_) drawRuns(wanted);
  shown_ = wanted;
  shownRevision_ = console.revision();
  shownCursorRow_ = std::clamp(console.cursorRow(), 1, kRows);
  shownCursorColumn_ = std::clamp(console.cursorColumn(), 1, kColumns);
  drawnOnce_ = true;
  if (formVisible_) placeCursor();
}

bool WindowsConsole::frameDue(const Console& console, bool beforeWait) const {
  const bool changed = !drawnOnce_ || console.revision() != shownRevision_ ||
                       console.cursorRow() != shownCursorRow_ ||
                       console.cursorColumn() != shownCursorColumn_;
  // An unchanged model ends here, so the pacer is asked only about frames that have something to
  // show.
  if (!changed) return false;
  return pacer_.due(secondsNow(), beforeWait);
}

// The buffer is at least the form's size and the window's, shown from its top left; a
// window too small for the form shows the notice instead.
void WindowsConsole::followWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_, &info)) return;
  // The window's edges are inclusive, hence the 1: left 0 and right 79 are 80 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const bool atTopLeft = info.srWindow.Left == 0 && info.srWindow.Top == 0;
  sizeChanged_ = false;
  // Most calls find nothing moved and end here. A window scrolled away from the top left goes on,
  // to be put back.
  if (sized_ && atTopLeft && columns == windowColumns_ && rows == windowRows_) return;
  sized_ = true;
  windowColumns_ = columns;
  windowRows_ = rows;
  const COORD size{static_cast<SHORT>(std::max(columns, kColumns)),
                   static_cast<SHORT>(std::max(rows, kRows))};
  // The buffer is sized before the window is placed, because the console refuses a window that
  // reaches outside its buffer.
  if (info.dwSize.X != size.X || info.dwSize.Y != size.Y) SetConsoleScreenBufferSize(screen_, size);
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(screen_, TRUE, &window);
  formVisible_ = terminalFitsForm(columns, rows);
  drawWhole();
}

void WindowsConsole::drawRuns(const CellGrid& wanted) {
  std::vector<CellRun> runs;
  // Before the first frame there is nothing to compare with, so each row is one full run. A run's
  // columns count from 0 and include both ends.
  if (drawnOnce_) {
    runs = changedRuns(shown_, wanted);
  } else {
    for (int row = 0; row < kRows; ++row) runs.push_back({row, 0, kColumns - 1});
  }
  std::vector<CHAR_INFO> cells;
  for (const CellRun& run : runs) {
    cells.clear();
    for (int column = run.first; column <= run.last; ++column) {
      cells.push_back(charInfoOf(wanted[run.row][column]));
    }
    const COORD size{static_cast<SHORT>(cells.size()), 1};
    SMALL_RECT area{static_cast<SHORT>(run.first), static_cast<SHORT>(run.row),
                    static_cast<SHORT>(run.last), static_cast<SHORT>(run.row)};
    WriteConsoleOutputW(screen_, cells.data(), size, COORD{0, 0}, &area);
  }
}

void WindowsConsole::drawWhole() {
  fillBuffer(screen_, kPlainAttribute);
  if (!formVisible_) {
    showSmallWindowNotice();
    return;
  }
  // Clearing the flag makes drawRuns() skip its comparison, which would find no difference between
  // shown_ and itself. The old value is put back so that, before the first frame, present() still
  // counts the form as not yet drawn.
  const bool wasDrawn = drawnOnce_;
  drawnOnce_ = false;  // every row of what was shown, afresh
  drawRuns(shown_);
  drawnOnce_ = wasDrawn;
  placeCursor();
}

void WindowsConsole::showSmallWindowNotice() {
  const std::vector<std::string> lines = smallTerminalNotice(windowColumns_, windowRows_);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    // Each byte is widened by itself without decoding, which suits ASCII text only.
    const std::wstring text(lines[index].begin(), lines[index].end());
    DWORD written = 0;
    WriteConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(text.size()),
                                 COORD{0, static_cast<SHORT>(index)}, &written);
  }
  SetConsoleCursorPosition(screen_, COORD{0, 0});
}

void WindowsConsole::placeCursor() {
  // The model counts rows and columns from 1 and the console from 0: row 1, column 1 goes to 0, 0.
  SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(shownCursorColumn_ - 1),
                                          static_cast<SHORT>(shownCursorRow_ - 1)});
}

void WindowsConsole::readWaitingKeys() {
  // The limit is checked between batches, not within one, so the queue can pass it: with 255 keys
  // queued, another batch of up to 64 records is still taken whole.
  while (keys_.size() < kKeyQueueLimit) {
    DWORD waiting = 0;
    // Asked first because ReadConsoleInputW blocks when no record is waiting, and pollKey() must
    // not wait.
    if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return;
    INPUT_RECORD records[kInputRecordsPerRead];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, std::min(waiting, kInputRecordsPerRead), &got) ||
        got == 0) {
      return;
    }
    for (DWORD index = 0; index < got; ++index) {
      const INPUT_RECORD& record = records[index];
      // Only noted here; the next present() measures the window and redraws.
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) sizeChanged_ = true;
      if (record.EventType != KEY_EVENT) continue;
      // One key event may yield several texts or none, and they are queued in order.
      for (std::string& key : keyTextsOf(record.Event.KeyEvent)) keys_.push_back(std::move(key));
    }
  }
}

std::string WindowsConsole::pollKey() {
  // Checked before the queue, so a termination goes ahead of keys already read.
  throwIfTerminated();
  if (keys_.empty() && !restored_) readWaitingKeys();
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void WindowsConsole::waitForInput(int alsoReadable, double timeoutSeconds) {
  throwIfTerminated();
  // Records left in the input keep its handle signalled, so they are read before the wait;
  // otherwise it would end at once. A key found here needs no wait.
  if (!restored_) readWaitingKeys();
  if (!keys_.empty()) return;
  HANDLE handles[3];
  DWORD count = 0;
  handles[count++] = input_;
  handles[count++] = terminationEvent();
  if (alsoReadable >= 0 && portEvent_) {
    if (HANDLE port = portEvent_(); port != nullptr) handles[count++] = port;
  }
  // Which handle woke it does not matter: the termination and the keys are looked at next, and the
  // port is left to the caller. A record that makes no key also ends the wait, so the caller must
  // be ready to find none.
  WaitForMultipleObjects(count, handles, FALSE, waitMilliseconds(timeoutSeconds));
  throwIfTerminated();
  if (!restored_) readWaitingKeys();
}

void WindowsConsole::throwIfTerminated() const {
  // The note is not cleared, so later calls throw again.
  if (const int signal = pendingTermination(); signal != 0) throw TerminationRequest{signal};
}

}  // namespace rs422
