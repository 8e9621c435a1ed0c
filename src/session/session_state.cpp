// SPDX-License-Identifier: MIT
#include "session/session_state.hpp"

namespace rs422 {

// Puts the settings, messages, reply and colours back to their starting values. The defaults must
// agree with the cycles the editors step through: "com1" goes with "COM1", and no parity with 8
// data bits.
void resetSession(SessionState& s) {
  s.baudText = "9600";
  s.parityLetter = "N";
  s.dataBitsText = "8";
  s.portName = "com1";
  s.portDevice = "COM1";

  s.protocolNumber = 1;
  s.blockCheckOn = 0;
  s.addressText = "01";
  s.commandLetter = "R";
  // Must be one of the read mnemonics, since the command above is "R".
  s.mnemonic = "WH";
  s.dataValueText = "0";

  s.modeText = "Single";
  s.expectedData.clear();

  s.initMessage.clear();
  s.initCheckChar.clear();
  s.commandMessage.clear();
  s.commandCheckChar.clear();
  s.expectedReply.clear();

  s.stxMark = "^B";
  s.etxMark = "^C";
  s.eotMark = "^D";
  s.enqMark = "^E";
  s.crMark = "CR";
  s.slashMark = "\\";
  s.starMark = "*";
  s.queryMark = "?";

  // Clears the flag only; no port is closed here.
  s.onLine = 0;
  s.replyText.clear();
  s.replyReceived = 0.0F;
  s.responseSeconds = 0.0F;
  s.replyErrorCode.clear();
  s.replyErrorText.clear();
  s.ioErrorCount = 0;
  s.parityNote.clear();

  s.normalColour = 7;
  s.hotColour = 14;
  s.backColour = 0;

  s.lastKey.clear();
  s.errorNumber = 0;
}

Text upperCased(Text text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace rs422
