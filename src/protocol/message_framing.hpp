// SPDX-License-Identifier: MIT
// The initialization message, the command message and the expected reply, in both framings,
// as functions of the settings' values.
//
//   initMessage     - the marks, the address and the ending of the protocol
//   commandMessage  - the marks, the command letter, the mnemonic, "1", for a write "+" and
//                     the value, and the ending of the protocol
//   expectedReply   - the reply that the repeated test counts as a pass
//   protocolName    - "ASCII" for protocol 1, "Alt.C." for the alternative framing
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rs422 {

inline constexpr char kLineFeed = 10;
inline constexpr char kAck = 6;
inline constexpr char kNak = 21;

// The framing marks: printable texts that go onto the wire as those characters.
struct FramingMarks {
  std::string stx;
  std::string etx;
  std::string eot;
  std::string enq;
  std::string cr;
  std::string slash;
  std::string star;
  std::string query;
};

struct Framing {
  std::int16_t protocolNumber = 1;  // 1, or 2 for the alternative framing
  bool blockCheck = false;
  FramingMarks marks;
};

struct BuiltMessage {
  std::string message;
  std::string checkChar;  // the block check; empty without one
};

BuiltMessage initMessage(const Framing& framing, std::string_view address);
BuiltMessage commandMessage(const Framing& framing, std::string_view commandLetter,
                            std::string_view mnemonic, std::string_view dataValue);
std::string_view protocolName(std::int16_t protocolNumber);
std::string expectedReply(std::int16_t protocolNumber, std::string_view address,
                          std::string_view mnemonic, std::string_view expectedData);

}  // namespace rs422
