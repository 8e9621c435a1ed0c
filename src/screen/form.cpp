// SPDX-License-Identifier: MIT
#include "screen/form.hpp"

#include "protocol/message_framing.hpp"
#include "screen/field_display.hpp"
#include "screen/message_fields.hpp"

namespace rs422 {

namespace {

// Draws the form from the session. Each field function turns one setting into its text and hands
// it to showField with a fixed place and a label whose hot piece stands out. drawScreen clears the
// screen, calls them in turn and ends by building the two messages, so it writes to the session as
// well. Two fields carry a dependent one: the command field draws or blanks the data value, and
// the mode field the expected data.
constexpr int kNarrowBlank = 13;
// Label pieces add up to the width of their blank: "    C" and "ommand    " are 5 + 10 = 15. A
// changed label must keep that sum, or it no longer covers its field evenly.
constexpr int kWideBlank = 15;

// The words are padded to four characters, so that they all take the same columns. A letter
// outside the three gives an empty text and the field shows no value.
std::string_view parityShown(const Text& letter) {
  if (letter == "N") return "None";
  if (letter == "O") return "Odd ";
  if (letter == "E") return "Even";
  return {};
}

// Each text is 15 characters, the full kWideBlank, which is why the command's value column is the
// same as its label column, 5.
std::string_view commandShown(const Text& letter) {
  if (letter == "R") return "    Read       ";
  if (letter == "W") return "    Write      ";
  return {};
}

}  // namespace

void drawScreen(Context& ctx) {
  Console& console = ctx.console;
  console.clearScreen();
  console.setColour(14, 1);
  console.moveCursor(1, 24);
  console.writeLine("Ambrell Process Calibration Works");
  console.moveCursor(2, 22);
  console.writeText("7K2T RS422 SERIAL COMMUNICATIONS TEST");
  // The field functions that blank an area use the colours in effect, so the title's 14, 1 has to
  // be replaced before they run.
  console.setColour(7, 1);
  showBaudField(ctx);
  showProtocolField(ctx);
  showBlockCheckField(ctx);
  showParityField(ctx);
  showPortField(ctx);
  showCommandField(ctx);
  showAddressField(ctx);
  showMnemonicField(ctx);
  showModeField(ctx);
  showExecuteLegend(ctx);
  showExitLegend(ctx);
  showOnLineStatus(ctx);
  // These store the messages in the session before showing them, so a full redraw also brings both
  // into line with the current settings.
  buildCommandMessage(ctx);
  buildInitMessage(ctx);
}

void showBaudField(Context& ctx) {
  showField(ctx, {5, 5, kNarrowBlank, 9}, {{"  B", true}, {"audrate   "}}, ctx.session.baudText);
}

void showProtocolField(Context& ctx) {
  showField(ctx, {5, 20, kNarrowBlank, 24}, {{"   P", true}, {"rotocol  "}},
            protocolName(ctx.session.protocolNumber));
}

void showBlockCheckField(Context& ctx) {
  // Only 0 reads as off; every other value shows "  On".
  showField(ctx, {5, 35, kNarrowBlank, 39}, {{" B"}, {"l", true}, {"ock check "}},
            ctx.session.blockCheckOn == 0 ? " Off" : "  On");
}

void showParityField(Context& ctx) {
  showField(ctx, {5, 50, kNarrowBlank, 54}, {{"   P"}, {"a", true}, {"rity    "}},
            parityShown(ctx.session.parityLetter));
}

void showPortField(Context& ctx) {
  showField(ctx, {5, 65, kNarrowBlank, 69}, {{"  Com Por"}, {"t   ", true}}, ctx.session.portName);
}

void showCommandField(Context& ctx) {
  showField(ctx, {8, 5, kWideBlank, 5}, {{"    C", true}, {"ommand    "}},
            commandShown(ctx.session.commandLetter));
  // A data value goes with a write only, so each redraw of the command also draws or removes that
  // field.
  showDataValueField(ctx);
}

void showDataValueField(Context& ctx) {
  if (ctx.session.commandLetter == "W") {
    showField(ctx, {8, 62, kWideBlank, 69},
              {{"  Data "}, {"V", true}, {"alue"}, {";  ", false, true}},
              ctx.session.dataValueText);
    return;
  }
  // Label and value stand on two rows, and both are blanked, or the field of an earlier write
  // would stay on the form.
  writeBlank(ctx.console, 8, 62, kWideBlank);
  writeBlank(ctx.console, 9, 62, kWideBlank);
}

void showAddressField(Context& ctx) {
  showField(ctx, {8, 24, kWideBlank, 31}, {{"    A"}, {"d", true}, {"dress    "}},
            ctx.session.addressText);
}

void showMnemonicField(Context& ctx) {
  showField(ctx, {8, 43, kWideBlank, 49}, {{"   M", true}, {"nemonic    "}}, ctx.session.mnemonic,
            ValueEnd::line);
}

void showModeField(Context& ctx) {
  showField(ctx, {11, 5, kWideBlank, 10}, {{"      M"}, {"o", true}, {"de     "}},
            ctx.session.modeText, ValueEnd::line);
  // The text must match exactly; with every other mode the two rows of the expected data are
  // blanked.
  if (ctx.session.modeText == "Repeat") {
    showExpectedDataField(ctx);
    return;
  }
  writeBlank(ctx.console, 11, 24, kWideBlank);
  writeBlank(ctx.console, 12, 24, kWideBlank);
}

void showExpectedDataField(Context& ctx) {
  // The test is repeated here so that a direct call in another mode draws nothing.
  if (ctx.session.modeText != "Repeat") return;
  showField(ctx, {11, 24, kWideBlank, 29}, {{" R", true}, {"eceived data "}},
            ctx.session.expectedData);
}

namespace {

void showLegend(Context& ctx, int column, std::string_view upper, std::string_view lower) {
  const SessionState& s = ctx.session;
  ctx.console.moveCursor(11, column);
  ctx.console.setColour(s.hotColour, s.backColour);
  ctx.console.writeText(upper);
  ctx.console.moveCursor(12, column);
  ctx.console.setColour(s.normalColour, s.backColour);
  ctx.console.writeText(lower);
  // Back to 7, 1, because later blanks are written in the colours left here.
  ctx.console.setColour(7, 1);
}

}  // namespace

void showExecuteLegend(Context& ctx) {
  showLegend(ctx, 43, "    Spacebar   ", "Execute Command");
}

void showExitLegend(Context& ctx) {
  showLegend(ctx, 62, "       X       ", "     Exit      ");
}

void showOnLineStatus(Context& ctx) {
  showField(ctx, {23, 64, kNarrowBlank, 66}, {{" 7", true}, {"K2T Status "}},
            ctx.session.onLine == 0 ? " Off-Line" : "  On-Line");
}

}  // namespace rs422
