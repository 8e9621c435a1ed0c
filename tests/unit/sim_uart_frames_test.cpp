// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "uart_frames.hpp"

namespace rs422 {
namespace {

constexpr UartFrame k9600{9600, 'N', 8};
constexpr UartFrame k2400{2400, 'N', 8};

std::string hex(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(c);
    text += kDigits[code >> 4];
    text += kDigits[code & 15];
    text += ' ';
  }
  return text;
}

TEST(UartFrames, EqualSettingsReceiveEveryByteUnchanged) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  EXPECT_EQ(receivedAs(every, k9600, k9600), every);
  EXPECT_EQ(receivedAs(":42", k2400, k2400), ":42");
  const UartFrame sevenEven{4800, 'E', 7};
  EXPECT_EQ(receivedAs(":01WH7K2T", sevenEven, sevenEven), ":01WH7K2T");
  EXPECT_EQ(receivedAs("", k9600, k2400), "");
}

// Worked by hand on the bit times of both sides.
TEST(UartFrames, AWrongRateOrFrameGivesTheBytesTheReceiverSamples) {
  const struct {
    std::string sent;
    UartFrame sender;
    UartFrame receiver;
    std::string received;
  } cases[] = {
      // Sent 4 times slower: the start bit fills the first 3 sampled data bits, the rest
      // are the byte's first data bit.
      {"\xFF", k2400, k9600, "\xF8"},
      // A zero byte holds the line low past the receiver's stop bit: one byte with a
      // framing error, and no falling edge after it.
      {std::string(1, '\0'), k2400, k9600, std::string(1, '\0')},
      // Sent 4 times faster: the whole character passes within the first 2 data bits.
      {std::string(1, '\0'), k9600, k2400, "\xFE"},
      {"\xFF", k9600, k2400, ""},
      // The same rate, 8N1 into 7E1: the eighth data bit is taken for the parity bit.
      {"\xC1", k9600, UartFrame{9600, 'E', 7}, "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(receivedAs(c.sent, c.sender, c.receiver)), hex(c.received))
        << hex(c.sent) << "at " << c.sender.baud << " into " << c.receiver.baud;
  }
}

TEST(UartFrames, AnInitializationAnswerAtTheWrongRateIsNeitherLostNorKept) {
  const std::string answer = "42\x06";
  for (const UartFrame& receiver :
       {UartFrame{9600, 'N', 8}, UartFrame{4800, 'N', 8}, UartFrame{1200, 'N', 8}}) {
    const std::string received = receivedAs(answer, k2400, receiver);
    EXPECT_FALSE(received.empty()) << receiver.baud;
    EXPECT_NE(received, answer) << receiver.baud;
  }
}

}  // namespace
}  // namespace rs422
