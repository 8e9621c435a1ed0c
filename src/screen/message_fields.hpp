// SPDX-License-Identifier: MIT
// The built messages on the form: each is stored into the session and shown in its field.
//
//   buildCommandMessage - commandMessage (and commandCheckChar), shown on row 16
//   buildInitMessage    - initMessage (and initCheckChar), shown on row 14
//   showBuiltMessages   - the two stored messages shown as building them shows them, the
//                         initialization first
//   showMessageField    - a label at column 5 and a message centred in columns 24 to 43
#pragma once

#include <string_view>

#include "session/context.hpp"

namespace rs422 {

void buildCommandMessage(Context& ctx);
void buildInitMessage(Context& ctx);
void showBuiltMessages(Context& ctx);
void showMessageField(Console& console, int row, std::string_view label, std::string_view message);

// The column at which a message of `length` characters starts: 24 plus (20 - length) / 2,
// a half-way value going to the even neighbour.
int messageColumn(int length);

}  // namespace rs422
