// SPDX-License-Identifier: MIT
#include "app/main_loop.hpp"

#include <array>
#include <functional>

#include "screen/form.hpp"
#include "screen/form_link.hpp"
#include "screen/form_tests.hpp"
#include "screen/message_fields.hpp"
#include "screen/setting_editors.hpp"
#include "session/key_wait.hpp"
#include "session/recorder_notice.hpp"

namespace rs422 {

namespace {

struct CommandKey {
  std::string_view key;
  bool (*condition)(const SessionState&);
  void (*operation)(Context&);
};

bool always(const SessionState&) {
  return true;
}
bool inRepeatMode(const SessionState& s) {
  return s.modeText == "Repeat";
}
bool writing(const SessionState& s) {
  return s.commandLetter == "W";
}

constexpr std::array<CommandKey, 12> kCommandKeys{{
    {"T", always, cyclePort},
    {"B", always, cycleBaud},
    {"P", always, toggleProtocol},
    {"L", always, toggleBlockCheck},
    {"D", always, editAddress},
    {"O", always, toggleMode},
    {"C", always, toggleCommand},
    {"M", always, cycleMnemonic},
    {"A", always, cycleParity},
    {"R", inRepeatMode, editExpectedData},
    {"V", writing, editDataValue},
    {"7", always, toggleOnLine},
}};

void dispatchKey(Context& ctx) {
  for (const CommandKey& command : kCommandKeys) {
    if (ctx.session.lastKey == command.key && command.condition(ctx.session)) {
      command.operation(ctx);
    }
  }
}

// Handles one key; returns true when the key ends the program.
bool handleKey(Context& ctx) {
  SessionState& s = ctx.session;
  dispatchKey(ctx);
  if (s.lastKey == " " && s.modeText == "Single") {
    // The space bar changes no setting, so the messages stored after the last key or the last
    // full draw are current: the command goes out as stored, and the fields are drawn after
    // the send as the rebuild would have drawn them, with the test's own rows.
    runSingleTest(ctx, [&ctx] { showBuiltMessages(ctx); });
    return false;
  }
  // Every other key rebuilds both messages once.
  storeMessages(s);
  showBuiltMessages(ctx);
  if (s.lastKey == " " && s.modeText == "Repeat") runRepeatTest(ctx);
  if (s.lastKey != "X") return false;
  ctx.console.setColour(14, 1);
  ctx.console.clearScreen();
  ctx.port.closePort();
  ctx.display.present(ctx.console, true);
  return true;
}

}  // namespace

void setUpScreen(Context& ctx) {
  ctx.console.selectTextMode();
  ctx.console.setColour(7, 1);
  ctx.console.clearScreen();
  drawScreen(ctx);
}

int runMainLoop(Context& ctx) {
  for (;;) {
    try {
      setUpScreen(ctx);
      drawScreen(ctx);
      showRecorderNotice(ctx);  // of a failure that the recovery recorded
      for (;;) {
        ctx.session.lastKey = upperCased(ctx.keyboard.pollKey());
        if (ctx.session.lastKey.empty()) {
          idleUntilInput(ctx);
          continue;
        }
        if (handleKey(ctx)) return 0;
      }
    } catch (const RestartRequest&) {
      // Restart point: the interrupted operation is abandoned whole.
    }
  }
}

}  // namespace rs422
