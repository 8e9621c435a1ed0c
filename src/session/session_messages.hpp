// SPDX-License-Identifier: MIT
// The framing of the session's settings, stored into the session's fields.
//
//   framingOf          - the protocol, the block check and the marks of the settings
//   storeInitMessage   - initMessage, and initCheckChar when the block check is on
//   storeCommandMessage- commandMessage, and commandCheckChar when the block check is on
//   buildExpectedReply - expectedReply, the reply the repeated test counts as a pass
//   interpretReply     - replyErrorCode and replyErrorText from replyText
#pragma once

#include "protocol/message_framing.hpp"
#include "session/session_state.hpp"

namespace rs422 {

Framing framingOf(const SessionState& session);
void storeInitMessage(SessionState& session);
void storeCommandMessage(SessionState& session);
void buildExpectedReply(SessionState& session);
void interpretReply(SessionState& session);

}  // namespace rs422
