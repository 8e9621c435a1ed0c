// SPDX-License-Identifier: MIT
// The simulated controller: answers one framed message with the bytes the 7K2T would send.
//
// Answers, with address AA, mnemonic MN, value V and error code EE:
//   initialization for AA   protocol 1 ":" AA             protocol 2 AA ACK
//   read or write           protocol 1 ":" AA MN V        protocol 2 AA MN V ACK
//   error                   protocol 1 "?" AA EE          protocol 2 AA EE NAK
// Initializations for another address get no answer. Replies carry no block check, unless
// the controller is held to block checks: then it answers only messages that end with one,
// and its replies end with the block check of their bytes.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "message_framer.hpp"

namespace rs422 {

inline constexpr char kAck = '\x06';
inline constexpr char kNak = '\x15';

struct ControllerState {
  std::string address = "01";
  std::map<std::string, std::string> values;  // by mnemonic
  std::string forcedError;                    // answers every command with this code when set
  int onlyProtocol = 0;                       // 1 or 2: the other framing gets no answer; 0 both
  std::optional<bool> blockCheck;             // set: only messages with (or without) a block check
};

struct Answer {
  bool silent = false;    // nothing is sent
  std::string reply;      // the bytes to send
  std::string errorCode;  // the code of an error reply; empty otherwise
  std::string note;       // why, for the log: "other address 02", "forced error"
};

// The start values of every parameter: WH "7K2T", IS "01", PV "123", SP "100", OP "50",
// MM "M", AM "A".
std::map<std::string, std::string> startValues();

bool isReadMnemonic(const std::string& mnemonic);   // WH, IS, PV, SP, OP
bool isWriteMnemonic(const std::string& mnemonic);  // SP, OP, MM, AM
bool isKnownMnemonic(const std::string& mnemonic);  // any of them

// Answers `message`; a write that succeeds changes `state`.
Answer answerMessage(ControllerState& state, const FramedMessage& message);

// The error code for the data of a write to `mnemonic` (the text after the "+"), or the
// empty text when the controller takes it.
std::string writeDataError(const std::string& mnemonic, const std::string& data);

}  // namespace rs422
