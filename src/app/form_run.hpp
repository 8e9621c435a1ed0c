// SPDX-License-Identifier: MIT
// The tool's run on a platform, the same on every system: the session from its start values,
// failures handed to the error recovery, the main loop until "X" or a termination request.
#pragma once

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"
#include "session/start_settings.hpp"

namespace rs422 {

struct Platform {
  Console& console;
  Keyboard& keyboard;
  SerialPort& port;
  Clock& clock;
  Display& display;
};

// What a command line adds to the run; with none, the form's fixed start values and no log.
struct RunOptions {
  StartSettings startSettings;  // checked already: they start a session without a refusal
  EventRecorder* recorder = nullptr;
};

// The exit status: 0 after "X", 128 + the signal after a termination request. Any other
// exception goes to the caller, which restores its platform and reports it.
int runForm(const Platform& platform, const RunOptions& options = {});

}  // namespace rs422
