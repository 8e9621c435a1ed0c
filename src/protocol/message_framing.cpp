// SPDX-License-Identifier: MIT
#include "protocol/message_framing.hpp"

#include "protocol/block_check.hpp"

namespace rs422 {

namespace {

// Ends a message in the protocol's way: protocol 1 with the check of what is built so far
// behind the ETX mark (or "b"), protocol 2 with the CR mark and the check of everything up to
// it (or a line feed).
BuiltMessage ended(const Framing& f, std::string message) {
  BuiltMessage framed;
  if (f.protocolNumber != 1) message += f.marks.cr;
  if (f.blockCheck) framed.checkChar = computeBlockCheck(message);
  if (f.protocolNumber == 1) {
    message += f.marks.etx + (f.blockCheck ? framed.checkChar : std::string("b"));
  } else {
    message += f.blockCheck ? framed.checkChar : std::string(1, kLineFeed);
  }
  framed.message = std::move(message);
  return framed;
}

}  // namespace

BuiltMessage initMessage(const Framing& f, std::string_view address) {
  const FramingMarks& m = f.marks;
  std::string message = f.protocolNumber == 1 ? m.eot + m.stx : m.star + m.slash;
  message += address;
  message += f.protocolNumber == 1 ? m.enq : m.query;
  return ended(f, std::move(message));
}

BuiltMessage commandMessage(const Framing& f, std::string_view commandLetter,
                            std::string_view mnemonic, std::string_view dataValue) {
  std::string message = f.protocolNumber == 1 ? f.marks.stx : f.marks.slash;
  message.append(commandLetter).append(mnemonic).append("1");
  if (commandLetter == "W") message.append("+").append(dataValue);
  return ended(f, std::move(message));
}

std::string_view protocolName(std::int16_t protocolNumber) {
  return protocolNumber == 1 ? "ASCII" : "Alt.C.";
}

std::string expectedReply(std::int16_t protocolNumber, std::string_view address,
                          std::string_view mnemonic, std::string_view expectedData) {
  std::string reply = protocolNumber == 1 ? ":" : "";
  reply.append(address).append(mnemonic).append(expectedData);
  if (protocolNumber != 1) reply += kAck;
  return reply;
}

}  // namespace rs422
