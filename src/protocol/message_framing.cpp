// SPDX-License-Identifier: MIT
#include "protocol/message_framing.hpp"

#include <cmath>
#include <string>

#include "protocol/block_check.hpp"

namespace rs422 {

namespace {

constexpr int kMessageFieldColumn = 24;
constexpr int kMessageFieldWidth = 20;

// Nearest integer, a value exactly half-way going to the even neighbour.
int roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return static_cast<int>(floor) + 1;
  if (fraction < 0.5) return static_cast<int>(floor);
  const int lower = static_cast<int>(floor);
  return lower % 2 == 0 ? lower : lower + 1;
}

}  // namespace

int messageColumn(int length) {
  return kMessageFieldColumn + roundHalfEven((kMessageFieldWidth - length) / 2.0);
}

namespace {

// Ends a message in the protocol's way: protocol 1 with the check of what is built so far
// behind the ETX mark (or "b"), protocol 2 with the CR mark and the check of everything up to
// it (or a line feed).
void appendEnding(SessionState& s, Text& message, Text& checkChar) {
  if (s.protocolNumber != 1) message += s.crMark;
  const bool checked = s.blockCheckOn == 1;
  if (checked) checkChar = computeBlockCheck(message);
  if (s.protocolNumber == 1) {
    message += s.etxMark + (checked ? checkChar : Text("b"));
  } else {
    message += checked ? checkChar : Text(1, kLineFeed);
  }
}

}  // namespace

void buildCommandMessage(Context& ctx) {
  SessionState& s = ctx.session;
  const Text& lead = s.protocolNumber == 1 ? s.stxMark : s.slashMark;
  s.commandMessage = lead + s.commandLetter + s.mnemonic + "1";
  if (s.commandLetter == "W") s.commandMessage += "+" + s.dataValueText;
  appendEnding(s, s.commandMessage, s.commandCheckChar);
  showMessageField(ctx.console, 16, "Transmit message : ", s.commandMessage);
}

void buildInitMessage(Context& ctx) {
  SessionState& s = ctx.session;
  if (s.protocolNumber == 1) {
    s.initMessage = s.eotMark + s.stxMark + s.addressText + s.enqMark;
  } else {
    s.initMessage = s.starMark + s.slashMark + s.addressText + s.queryMark;
  }
  appendEnding(s, s.initMessage, s.initCheckChar);
  showMessageField(ctx.console, 14, "Initialization   : ", s.initMessage);
}

void buildExpectedReply(SessionState& s) {
  s.expectedReply = s.protocolNumber == 1 ? ":" : "";
  s.expectedReply += s.addressText + s.mnemonic + s.expectedData;
  if (s.protocolNumber != 1) s.expectedReply += kAck;
}

void showMessageField(Console& console, int row, std::string_view label, std::string_view message) {
  console.setColour(14, 1);
  console.moveCursor(row, 5);
  console.writeLine(label);
  console.moveCursor(row, kMessageFieldColumn);
  console.setColour(14, 0);
  console.writeLine(std::string(kMessageFieldWidth, ' '));
  console.moveCursor(row, messageColumn(static_cast<int>(message.size())));
  console.writeLine(message);
  console.setColour(14, 1);
}

}  // namespace rs422
