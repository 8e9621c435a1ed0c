// SPDX-License-Identifier: MIT
#include "screen/message_fields.hpp"

#include <cmath>
#include <string>

#include "session/session_messages.hpp"

namespace rs422 {

namespace {

// Stores the two protocol messages in the session and shows each one centred in a field of fixed
// width. Building always stores first and then shows, while showBuiltMessages only draws what is
// already stored. All of them end in showMessageField, which takes its start column from
// messageColumn.
constexpr int kMessageFieldColumn = 24;
constexpr int kMessageFieldWidth = 20;

// Nearest integer, a value exactly half-way going to the even neighbour.
int roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return static_cast<int>(floor) + 1;
  if (fraction < 0.5) return static_cast<int>(floor);
  const int lower = static_cast<int>(floor);
  // Exactly half-way: 3.5 has the odd lower neighbour 3 and gives 4, while 4.5 has the even 4 and
  // stays there.
  return lower % 2 == 0 ? lower : lower + 1;
}

}  // namespace

// A length of 13 gives 3.5, rounded to 4, so column 28. Over 20 characters the offset turns
// negative and the message starts left of the field: length 24 gives column 22.
int messageColumn(int length) {
  return kMessageFieldColumn + roundHalfEven((kMessageFieldWidth - length) / 2.0);
}

namespace {

void showCommandMessage(Context& ctx) {
  showMessageField(ctx.console, 16, "Transmit message : ", ctx.session.commandMessage);
}

void showInitMessage(Context& ctx) {
  showMessageField(ctx.console, 14, "Initialization   : ", ctx.session.initMessage);
}

}  // namespace

void buildCommandMessage(Context& ctx) {
  storeCommandMessage(ctx.session);
  showCommandMessage(ctx);
}

void buildInitMessage(Context& ctx) {
  storeInitMessage(ctx.session);
  showInitMessage(ctx);
}

void showBuiltMessages(Context& ctx) {
  showInitMessage(ctx);
  showCommandMessage(ctx);
}

void showMessageField(Console& console, int row, std::string_view label, std::string_view message) {
  console.setColour(14, 1);
  console.moveCursor(row, 5);
  console.writeLine(label);
  console.moveCursor(row, kMessageFieldColumn);
  console.setColour(14, 0);
  // Clears the whole field, or the ends of a longer earlier message would show on both sides.
  console.writeLine(std::string(kMessageFieldWidth, ' '));
  console.moveCursor(row, messageColumn(static_cast<int>(message.size())));
  console.writeLine(message);
  console.setColour(14, 1);
}

}  // namespace rs422
