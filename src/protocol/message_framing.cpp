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

void buildCommandMessage(Context& ctx) {
  SessionState& s = ctx.session;
  const Text& lead = s.protocolNumber == 1 ? s.stxMark : s.slashMark;
  s.commandMessage = lead + s.commandLetter + s.mnemonic + "1";
  if (s.commandLetter == "W") s.commandMessage += "+" + s.dataValueText;
  if (s.protocolNumber == 1) {
    if (s.blockCheckOn == 1) {
      s.commandCheckChar = computeBlockCheck(s.commandMessage);
      s.commandMessage += s.etxMark + s.commandCheckChar;
    } else {
      s.commandMessage += s.etxMark + "b";
    }
  } else {
    s.commandMessage += s.crMark;
    if (s.blockCheckOn == 1) {
      s.commandCheckChar = computeBlockCheck(s.commandMessage);
      s.commandMessage += s.commandCheckChar;
    } else {
      s.commandMessage += kLineFeed;
    }
  }
  showMessageField(ctx.console, 16, "Transmit message : ", s.commandMessage);
}

void buildInitMessage(Context& ctx) {
  SessionState& s = ctx.session;
  if (s.protocolNumber == 1) {
    s.initMessage = s.eotMark + s.stxMark + s.addressText + s.enqMark;
    if (s.blockCheckOn == 1) {
      s.initCheckChar = computeBlockCheck(s.initMessage);
      s.initMessage += s.etxMark + s.initCheckChar;
    } else {
      s.initMessage += s.etxMark + "b";
    }
  } else {
    s.initMessage = s.starMark + s.slashMark + s.addressText + s.queryMark + s.crMark;
    if (s.blockCheckOn == 1) {
      s.initCheckChar = computeBlockCheck(s.initMessage);
      s.initMessage += s.initCheckChar;
    } else {
      s.initMessage += kLineFeed;
    }
  }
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
