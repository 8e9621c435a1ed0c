// SPDX-License-Identifier: MIT
#include "screen/form.hpp"
#include "screen/setting_editors.hpp"
#include "session/setting_domains.hpp"

namespace rs422 {

namespace {

// Sets `value` to the successor of its first match in `cycle`; a value outside the cycle
// stays, and so does its companion.
template <std::size_t N>
void stepThrough(const std::array<Step, N>& cycle, Text& value, Text* companion = nullptr) {
  // The table is searched from the start, and the first step whose current value matches decides.
  for (const Step& step : cycle) {
    if (value == step.current) {
      value = Text(step.next);
      // The companion is written in the same step, so the pair always comes from one table row.
      if (companion != nullptr) *companion = Text(step.companion);
      // Without this return the loop would go on with the new value, which could match a later
      // step and move on again.
      return;
    }
  }
}

// 1 becomes 2 and 2 becomes 1; any other number stays as it is.
void toggleNumber(std::int16_t& value) {
  if (value == 1) {
    value = 2;
  } else if (value == 2) {
    value = 1;
  }
}

}  // namespace

void cycleBaud(Context& ctx) {
  stepThrough(kBaudCycle, ctx.session.baudText);
  showBaudField(ctx);
}

void toggleProtocol(Context& ctx) {
  toggleNumber(ctx.session.protocolNumber);
  showProtocolField(ctx);
}

void toggleBlockCheck(Context& ctx) {
  std::int16_t& on = ctx.session.blockCheckOn;
  if (on == 0) {
    on = 1;
  } else if (on == 1) {
    on = 0;
  }
  showBlockCheckField(ctx);
}

void toggleMode(Context& ctx) {
  stepThrough(kModeCycle, ctx.session.modeText);
  showModeField(ctx);
}

void toggleCommand(Context& ctx) {
  // The mnemonic is the companion here: a new command brings its own, since reads and writes step
  // through separate lists.
  stepThrough(kCommandCycle, ctx.session.commandLetter, &ctx.session.mnemonic);
  showCommandField(ctx);
  // Both settings may have changed, so both fields are redrawn; the command field sees to the data
  // value.
  showMnemonicField(ctx);
}

void cycleMnemonic(Context& ctx) {
  if (ctx.session.commandLetter == "R") {
    stepThrough(kReadMnemonics, ctx.session.mnemonic);
  } else {
    // Every letter other than "R" uses the write list.
    stepThrough(kWriteMnemonics, ctx.session.mnemonic);
  }
  showMnemonicField(ctx);
}

void cycleParity(Context& ctx) {
  // The data bits change along with the parity, though the field shows the parity alone.
  stepThrough(kParityCycle, ctx.session.parityLetter, &ctx.session.dataBitsText);
  showParityField(ctx);
}

void cyclePort(Context& ctx) {
  stepThrough(kPortCycle, ctx.session.portName, &ctx.session.portDevice);
  showPortField(ctx);
}

}  // namespace rs422
