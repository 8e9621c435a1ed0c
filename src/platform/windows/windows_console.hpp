// SPDX-License-Identifier: MIT
// The Windows console: shows the console model in a screen buffer of its own and reads the
// keyboard from the console's input.
//
//   WindowsConsole  - takes the console over; throws std::runtime_error with a message for
//                     the user when the program has no console
//   present         - writes the cells that changed since the last frame, places the cursor,
//                     rings the bell; frames may be skipped unless `beforeWait`
//   pollKey         - "", one character, or "\0" and a PC scan code; never waits
//   waitForInput    - sleeps until a key may be waiting, the port has handed in bytes (when
//                     `alsoReadable` is not -1) or the timeout passes, using no processor
//   restore         - shows the console's own screen buffer again, with its contents, colours
//                     and cursor as they were, and gives back the input mode; safe to repeat
//   restoreCleared  - restore, then clear that buffer in the given PC colours
//
// After Ctrl+C, Ctrl+Break or the closing of the window, pollKey and waitForInput throw
// TerminationRequest.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/console.hpp"
#include "platform/form_terminal.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/windows/console_cells.hpp"

namespace rs422 {

class WindowsConsole final : public FormTerminal {
 public:
  // The port's receive event, or nullptr while the port is closed.
  using PortEvent = std::function<HANDLE()>;

  explicit WindowsConsole(PortEvent portEvent);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void present(const Console& console, bool beforeWait) override;
  std::string pollKey() override;
  void waitForInput(int alsoReadable, double timeoutSeconds) override;
  void restore() override;
  void restoreCleared(int foreground, int background) override;

 private:
  void takeOver();
  bool frameDue(const Console& console, bool beforeWait) const;
  void followWindowSize();
  void drawRuns(const CellGrid& wanted);
  void drawWhole();
  void showSmallWindowNotice();
  void placeCursor();
  void readWaitingKeys();
  void throwIfTerminated() const;

  PortEvent portEvent_;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE ownScreen_ = INVALID_HANDLE_VALUE;  // the console's screen buffer when we started
  HANDLE screen_ = INVALID_HANDLE_VALUE;     // ours
  DWORD inputMode_ = 0;
  bool restored_ = false;

  int windowColumns_ = kColumns;
  int windowRows_ = kRows;
  bool sized_ = false;        // the window's size has been taken once
  bool sizeChanged_ = false;  // the console said its size changed
  bool formVisible_ = false;
  CellGrid shown_{};  // the model as last drawn (or due to be drawn when the form shows again)
  bool drawnOnce_ = false;
  std::uint64_t shownRevision_ = 0;
  int shownCursorRow_ = 1;
  int shownCursorColumn_ = 1;
  int bellsRung_ = 0;
  FramePacer pacer_;

  std::deque<std::string> keys_;  // read ahead by waitForInput, not yet taken by pollKey
};

}  // namespace rs422
