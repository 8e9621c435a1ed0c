// SPDX-License-Identifier: MIT
// The one record of every setting, built message, last reply, flag and counter.
#pragma once

#include <cstdint>
#include <string>

namespace rs422 {

using Text = std::string;  // single-byte characters, any byte

struct SessionState {
  // Link settings.
  Text baudText;
  Text parityLetter;
  Text dataBitsText;
  Text portName;
  Text portDevice;

  // Protocol and command settings.
  std::int16_t protocolNumber = 0;
  std::int16_t blockCheckOn = 0;
  Text addressText;
  Text commandLetter;
  Text mnemonic;
  Text dataValueText;

  // Test settings.
  Text modeText;
  Text expectedData;

  // Built messages.
  Text initMessage;
  Text initCheckChar;
  Text commandMessage;
  Text commandCheckChar;
  Text expectedReply;

  // Framing marks: printable texts that go onto the wire as those characters.
  Text stxMark;
  Text etxMark;
  Text eotMark;
  Text enqMark;
  Text crMark;
  Text slashMark;
  Text starMark;
  Text queryMark;

  // Reply and link state.
  std::int16_t onLine = 0;
  // The settings the port was opened with while on-line: the editors may
  // change the settings meanwhile, and the log names the port that is open.
  Text openPortSettings;
  // The last exchange that went out, whose late bytes the next send may find waiting:
  // its monotonic send time (negative: none since going on-line), attempt and test.
  double lastSendSeconds = -1.0;
  std::int64_t lastAttempt = 0;
  bool lastWasRepeat = false;
  Text replyText;
  float replyReceived = 0.0F;
  float responseSeconds = 0.0F;
  Text replyErrorCode;
  Text replyErrorText;
  std::int16_t ioErrorCount = 0;
  Text parityNote;

  // Colours of the form.
  std::int16_t normalColour = 0;
  std::int16_t hotColour = 0;
  std::int16_t backColour = 0;

  // Control state.
  Text lastKey;
  std::int16_t errorNumber = 0;

  bool operator==(const SessionState&) const = default;
};

void resetSession(SessionState& session);

// The text with its letters a to z in upper case; every other byte stays.
Text upperCased(Text text);

}  // namespace rs422
