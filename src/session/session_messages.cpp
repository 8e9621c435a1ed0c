// SPDX-License-Identifier: MIT
#include "session/session_messages.hpp"

#include "protocol/reply_interpretation.hpp"

namespace rs422 {

namespace {

// A check character stays as it was while the block check is off.
void store(BuiltMessage framed, bool checked, Text& message, Text& checkChar) {
  message = std::move(framed.message);
  // The flag passed in must come from the same framing that built the message.
  if (checked) checkChar = std::move(framed.checkChar);
}

}  // namespace

// Only the value 1 turns the block check on. The marks are positional and must keep this order.
Framing framingOf(const SessionState& s) {
  return {
      s.protocolNumber,
      s.blockCheckOn == 1,
      {s.stxMark, s.etxMark, s.eotMark, s.enqMark, s.crMark, s.slashMark, s.starMark, s.queryMark}};
}

void storeInitMessage(SessionState& s) {
  const Framing framing = framingOf(s);
  store(initMessage(framing, s.addressText), framing.blockCheck, s.initMessage, s.initCheckChar);
}

// The address is not passed here; of the two messages only the initialization message takes it.
void storeCommandMessage(SessionState& s) {
  const Framing framing = framingOf(s);
  store(commandMessage(framing, s.commandLetter, s.mnemonic, s.dataValueText), framing.blockCheck,
        s.commandMessage, s.commandCheckChar);
}

// Built from the settings, not from the stored command message, so it must be built again when one
// of them changes.
void buildExpectedReply(SessionState& s) {
  s.expectedReply = expectedReply(s.protocolNumber, s.addressText, s.mnemonic, s.expectedData);
}

void interpretReply(SessionState& s) {
  // The code comes first because the words are looked up from it.
  s.replyErrorCode = replyErrorCodeOf(s.protocolNumber, s.replyText);
  s.replyErrorText = Text(replyErrorWords(s.replyErrorCode));
}

}  // namespace rs422
