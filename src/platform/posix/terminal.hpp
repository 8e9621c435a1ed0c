// The user's terminal, through ncursesw: shows the console model and reads the keyboard.
//
//   Terminal      - takes over the terminal; throws std::runtime_error with a message for the
//                   user when standard input or output is no terminal or curses cannot start
//   present       - draws the cells that changed since the last frame, places the cursor,
//                   rings the bell; frames may be skipped unless `beforeWait`
//   pollKey       - "", one character, or "\0" and a PC scan code; never waits
//   waitForInput  - sleeps until a key may be waiting, `alsoReadable` turns readable or the
//                   timeout passes, without using the processor meanwhile
//   restore       - gives the terminal back as it was; safe to call more than once
//   restoreCleared - restore, then leave the screen cleared in the given PC colours
//
// After SIGTERM, SIGHUP or SIGINT, pollKey and waitForInput throw TerminationRequest.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/posix/terminal_colours.hpp"
#include "platform/posix/terminal_signals.hpp"
#include "platform/termination.hpp"

struct screen;  // curses' SCREEN

namespace rs422 {

class Terminal final : public Display, public Keyboard {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void present(const Console& console, bool beforeWait) override;
  std::string pollKey() override;
  void waitForInput(int alsoReadable, double timeoutSeconds) override;
  void restore();
  void restoreCleared(int foreground, int background);

 private:
  using Cells = std::array<std::array<Cell, kColumns>, kRows>;

  void startCurses();
  bool frameDue(const Console& console, bool beforeWait) const;
  void copyModel(const Console& console);
  void drawChangedCells(const Console& console);
  void drawCell(int row, int column, const Cell& cell);
  void placeCursor();
  void redrawWhole();
  void showSmallTerminalNotice();
  void readWaitingKeys();
  std::optional<std::string> readKey();
  void throwIfTerminated() const;

  ::screen* screen_ = nullptr;
  termios shellModes_{};
  SignalDispositions signals_{};
  bool utf8_ = false;
  int colourCount_ = 0;
  ColourPairs pairs_{0};

  Cells shown_{};  // the model as last drawn (or due to be drawn when the form shows again)
  bool formVisible_ = false;  // the terminal is big enough and shows `shown_`
  bool drawnOnce_ = false;
  std::uint64_t shownRevision_ = 0;
  int shownCursorRow_ = 1;
  int shownCursorColumn_ = 1;
  int bellsRung_ = 0;
  std::chrono::steady_clock::time_point lastFrame_{};

  std::deque<std::string> keys_;  // read ahead by waitForInput, not yet taken by pollKey
};

}  // namespace rs422
