#include <array>
#include <string_view>

#include "screen/form.hpp"
#include "screen/setting_editors.hpp"

namespace rs422 {

namespace {

struct Step {
  std::string_view current;
  std::string_view next;
  std::string_view companion;
};

// Sets `value` to the successor of its first match in `cycle`; a value outside the cycle
// stays, and so does its companion.
template <std::size_t N>
void stepThrough(const std::array<Step, N>& cycle, Text& value, Text* companion = nullptr) {
  for (const Step& step : cycle) {
    if (value == step.current) {
      value = Text(step.next);
      if (companion != nullptr) *companion = Text(step.companion);
      return;
    }
  }
}

constexpr std::array<Step, 4> kBaudCycle{
    {{"1200", "2400", ""}, {"2400", "4800", ""}, {"4800", "9600", ""}, {"9600", "1200", ""}}};
constexpr std::array<Step, 2> kModeCycle{{{"Single", "Repeat", ""}, {"Repeat", "Single", ""}}};
constexpr std::array<Step, 2> kCommandCycle{{{"W", "R", "PV"}, {"R", "W", "SP"}}};
constexpr std::array<Step, 5> kReadMnemonics{
    {{"WH", "IS", ""}, {"IS", "PV", ""}, {"PV", "SP", ""}, {"SP", "OP", ""}, {"OP", "WH", ""}}};
constexpr std::array<Step, 4> kWriteMnemonics{
    {{"SP", "OP", ""}, {"OP", "MM", ""}, {"MM", "AM", ""}, {"AM", "SP", ""}}};
constexpr std::array<Step, 3> kParityCycle{{{"N", "O", "7"}, {"O", "E", "7"}, {"E", "N", "8"}}};
constexpr std::array<Step, 4> kPortCycle{{{"com1", "com2", "COM2"},
                                          {"com2", "com3", "COM3"},
                                          {"com3", "com4", "COM4"},
                                          {"com4", "com1", "COM1"}}};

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
  stepThrough(kCommandCycle, ctx.session.commandLetter, &ctx.session.mnemonic);
  showCommandField(ctx);
  showMnemonicField(ctx);
}

void cycleMnemonic(Context& ctx) {
  if (ctx.session.commandLetter == "R") {
    stepThrough(kReadMnemonics, ctx.session.mnemonic);
  } else {
    stepThrough(kWriteMnemonics, ctx.session.mnemonic);
  }
  showMnemonicField(ctx);
}

void cycleParity(Context& ctx) {
  stepThrough(kParityCycle, ctx.session.parityLetter, &ctx.session.dataBitsText);
  showParityField(ctx);
}

void cyclePort(Context& ctx) {
  stepThrough(kPortCycle, ctx.session.portName, &ctx.session.portDevice);
  showPortField(ctx);
}

}  // namespace rs422
