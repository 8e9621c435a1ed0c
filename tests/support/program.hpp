// SPDX-License-Identifier: MIT
// The whole program on a fake keyboard, port and clock, read through the console model.
#pragma once

#include <string>

#include "app/error_recovery.hpp"
#include "app/main_loop.hpp"
#include "session/recorder_fan_out.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_keyboard.hpp"
#include "support/fake_port.hpp"

namespace rs422::testing {

struct Program {
  FakeClock clock;
  FakePort port{clock};
  FakeKeyboard keyboard{clock, port};
  Console console;
  SessionState session;
  NullDisplay display;
  RecorderFanOut recorder;  // the recorders a test adds; none: every event dropped
  Context ctx{session, console, keyboard, port, clock, display, recoverFromError, recorder};

  Program() { resetSession(session); }

  // Runs the main loop until "X" (returns its status) or the end of the script (returns -1).
  int run() {
    try {
      return runMainLoop(ctx);
    } catch (const ScriptEnded&) {
      return -1;
    }
  }

  std::string text(int row, int column, int length) const {
    return console.textAt(row, column, length);
  }
  // The row from `column` on, trailing spaces removed.
  std::string trimmedRow(int row, int column = 1) const;
};

// A controller that answers every message with `reply` after `delay` seconds.
Controller answering(std::string reply, double delay = 0.05);
// A controller that never answers.
Controller silent();

// A controller that answers every initialization message with ":01" after 0.05 s and
// leaves every command message to `commands`.
Controller answeringInit(Controller commands);

// Goes on-line with a controller that answers the initialization and leaves every command
// message to `commands`.
void goOnLine(Program& program, Controller commands);

}  // namespace rs422::testing
