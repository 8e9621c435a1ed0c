// SPDX-License-Identifier: MIT
// The initialization message, the command message and the expected reply, in both framings.
//
//   buildCommandMessage - commandMessage (and commandCheckChar), shown on row 16
//   buildInitMessage    - initMessage (and initCheckChar), shown on row 14
//   buildExpectedReply  - expectedReply, the reply the repeated test counts as a pass
//   showMessageField    - a label at column 5 and a message centred in columns 24 to 43
#pragma once

#include <string_view>

#include "session/context.hpp"

namespace rs422 {

inline constexpr char kLineFeed = 10;
inline constexpr char kAck = 6;
inline constexpr char kNak = 21;

void buildCommandMessage(Context& ctx);
void buildInitMessage(Context& ctx);
void buildExpectedReply(SessionState& session);
void showMessageField(Console& console, int row, std::string_view label, std::string_view message);

// The column at which a message of `length` characters starts: 24 plus (20 - length) / 2,
// a half-way value going to the even neighbour.
int messageColumn(int length);

}  // namespace rs422
