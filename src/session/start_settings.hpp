// SPDX-License-Identifier: MIT
// Start values for the settings of the form, as the command line or a config file gives
// them. Each is checked with the rule of the form's cycle or typed entry for its setting and
// set as the keys would set it, with its companion: a parity with its data bits, a port name
// with its device, a switch of command with the mnemonic that the switch sets.
#pragma once

#include <optional>
#include <string>

#include "session/session_state.hpp"

namespace rs422 {

struct GivenValue {
  std::string text;
  std::string origin;  // where it was given, for the line that refuses it: "--baud"
};

struct StartSettings {
  std::optional<GivenValue> port;        // com1..com4
  std::optional<GivenValue> baud;        // 1200, 2400, 4800, 9600
  std::optional<GivenValue> parity;      // N, O, E
  std::optional<GivenValue> protocol;    // ascii, altc
  std::optional<GivenValue> blockCheck;  // on, off
  std::optional<GivenValue> address;     // typed entry
  std::optional<GivenValue> command;     // read, write
  std::optional<GivenValue> mnemonic;    // one of the command's list
  std::optional<GivenValue> value;       // typed entry
  std::optional<GivenValue> mode;        // single, repeat
  std::optional<GivenValue> expect;      // typed entry
  bool utf8Locale = false;               // a refused value that is cut ends in "…", else in "..."
};

// Sets every given value on `session`, the command before the mnemonic so that the mnemonic
// is checked against the command's list. Returns the line that refuses the first value the
// form would not take: "--baud 9601: not one of 1200, 2400, 4800, 9600".
std::optional<std::string> applyStartSettings(const StartSettings& settings, SessionState& session);

// resetSession, then the start settings.
std::optional<std::string> startSession(const StartSettings& settings, SessionState& session);

}  // namespace rs422
