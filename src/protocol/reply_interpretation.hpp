// SPDX-License-Identifier: MIT
// Error replies: the marker and code at the places of each protocol, and the code in words.
#pragma once

#include <string_view>

#include "session/session_state.hpp"

namespace rs422 {

// Sets replyErrorCode and replyErrorText from replyText and protocolNumber.
void interpretReply(SessionState& session);

// The characters at the error code's place of a reply that carries the error marker of the
// protocol; empty when it carries none.
Text replyErrorCodeOf(std::int16_t protocolNumber, const Text& reply);

// The words of a two-character error code; empty for "09" and for codes not in the table.
std::string_view replyErrorWords(std::string_view code);

}  // namespace rs422
