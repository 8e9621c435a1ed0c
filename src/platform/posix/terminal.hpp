// SPDX-License-Identifier: MIT
// The user's terminal, driven from its terminfo description: shows the console model and
// reads the keyboard, and never waits for the terminal to take what it is sent.
//
//   TerminalSetup  - the terminal's descriptors, type, character set, Escape delay and clock;
//                    fromEnvironment: standard input and output, TERM, the locale, ESCDELAY
//   Terminal       - takes over the terminal; throws std::runtime_error with a message for
//                    the user when standard input or output is no terminal, or its type is
//                    unset, unknown or cannot address the cursor
//   present        - queues a frame of what changed (frames may be skipped unless
//                    `beforeWait`), rings the bell, and writes what the terminal takes now.
//                    A terminal that answers cursor position requests is asked after each
//                    frame, and the next frame waits for its answer (answer_pacing.hpp)
//   pollKey        - "", one character, or "\0" and a PC scan code; never waits. While the
//                    too-small notice hides the form, keys but "X" are dropped
//   waitForInput   - sleeps until a key may be waiting, `alsoReadable` turns readable or the
//                    timeout passes, without using the processor, writing output meanwhile
//   restore        - gives the terminal back as it was; safe to call more than once
//   restoreCleared - restore, then leave the screen cleared in the given PC colours
//
// After SIGTERM, SIGHUP or SIGINT, pollKey and waitForInput throw TerminationRequest. A stop
// asked for by SIGTSTP gives the terminal back first; after every continue (from SIGTSTP or
// SIGSTOP) the terminal is taken back and the whole screen drawn again, as after a resize.
#pragma once

#include <termios.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/form_terminal.hpp"
#include "platform/frame_pacer.hpp"
#include "platform/posix/answer_pacing.hpp"
#include "platform/posix/terminal_capabilities.hpp"
#include "platform/posix/terminal_key_decoder.hpp"
#include "platform/posix/terminal_modes.hpp"
#include "platform/posix/terminal_output.hpp"
#include "platform/posix/terminal_renderer.hpp"
#include "platform/posix/terminal_signals.hpp"
#include "platform/termination.hpp"

namespace rs422 {

struct TerminalSetup {
  int input = 0;
  int output = 1;
  std::string type;
  bool utf8 = false;
  std::array<char32_t, 128> highCharacters{};  // without UTF-8: see KeyDecoderSettings
  double escapeDelaySeconds = 0.025;
  std::function<double()> monotonicSeconds;

  static TerminalSetup fromEnvironment();
};

class Terminal final : public FormTerminal {
 public:
  Terminal();
  explicit Terminal(TerminalSetup setup);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void present(const Console& console, bool beforeWait) override;
  std::string pollKey() override;
  void waitForInput(int alsoReadable, double timeoutSeconds) override;
  void restore() override;
  void restoreCleared(int foreground, int background) override;

 private:
  void takeOver();
  void leave(const std::string& afterwards);
  void showAfresh(bool enterFullScreen);
  std::string noticeBytes() const;
  std::string clearedScreenBytes(int foreground, int background) const;
  void updateLatest(const Console& console);
  void queueFrame(bool placeCursor);
  std::string cursorRequest(TerminalView& view) const;
  void takeAnswers();
  void awaitAnswer(double limitSeconds);
  void serviceSignals();
  void stopForShell();
  void readInput();
  void takeKeys(const std::vector<DecodedKey>& keys);
  void writeOutput();
  void drainOutput(double limitSeconds);
  void applyModes(const termios& input, const termios& output) const;
  TerminalSize currentSize() const;
  double now() const { return setup_.monotonicSeconds(); }
  void throwIfTerminated() const;

  TerminalSetup setup_;
  TerminalCapabilities capabilities_;
  termios inputModes_{};
  termios outputModes_{};
  std::optional<NonBlockingOutput> output_;
  SignalDispositions signals_{};
  std::string enterBytes_;  // the full screen on, keys as the description gives them
  std::string undoBytes_;   // and off again, attributes off, cursor shown
  bool active_ = false;

  KeyDecoder decoder_;
  std::deque<std::string> keys_;  // read ahead, not yet taken by pollKey

  FrameQueue frames_;
  TerminalSize size_;
  bool formVisible_ = false;  // the terminal is big enough and shows the form
  Frame latest_;              // the console model as last turned into a frame
  std::array<std::array<Cell, kColumns>, kRows> model_{};  // the model `latest_` shows
  bool drawnOnce_ = false;
  std::uint64_t shownRevision_ = 0;
  int shownCursorRow_ = 0;
  int shownCursorColumn_ = 0;
  int bellsRung_ = 0;
  FramePacer pacer_;
  AnswerPacing answers_;
  bool heldFrame_ = false;  // a frame waits for the terminal's answer
  bool heldPlacesCursor_ = false;
  bool hungUp_ = false;
  bool inputReadable_ = false;  // the wait has just found input to read         // found while
                                // reading answers: pollKey and waitForInput end it
  bool cursorToPlace_ = false;  // the last frame left the cursor where drawing ended
};

}  // namespace rs422
