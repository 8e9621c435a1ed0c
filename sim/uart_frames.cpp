// SPDX-License-Identifier: MIT
#include "uart_frames.hpp"

#include <cstdint>
#include <vector>

namespace rs422 {
namespace {

// The bits of one character on the line, in the order sent: start, data from the lowest,
// parity, stop.
void appendCharacter(std::vector<bool>& line, unsigned char byte, const UartFrame& frame) {
  line.push_back(false);
  int ones = 0;
  for (int bit = 0; bit < frame.dataBits; ++bit) {
    const bool one = ((byte >> bit) & 1U) != 0;
    ones += one ? 1 : 0;
    line.push_back(one);
  }
  if (frame.parity == 'E') line.push_back(ones % 2 != 0);
  if (frame.parity == 'O') line.push_back(ones % 2 == 0);
  line.push_back(true);
}

int frameBits(const UartFrame& frame) {
  return 1 + frame.dataBits + (frame.parity == 'N' ? 0 : 1) + 1;
}

}  // namespace

std::string receivedAs(std::string_view bytes, const UartFrame& sender, const UartFrame& receiver) {
  std::vector<bool> line;
  for (char c : bytes) appendCharacter(line, static_cast<unsigned char>(c), sender);

  // Time in ticks of 1 / (2 × sender rate × receiver rate) s: a sent bit lasts 2 × the
  // receiver's rate, a received bit 2 × the sender's, and half a received bit is whole.
  const std::int64_t sentBit = 2LL * receiver.baud;
  const std::int64_t receivedBit = 2LL * sender.baud;
  const auto levelAt = [&](std::int64_t tick) {
    const std::int64_t bit = tick / sentBit;
    return bit < 0 || bit >= static_cast<std::int64_t>(line.size()) ||
           line[static_cast<std::size_t>(bit)];
  };
  // The first falling edge after `tick`: the line only changes at the start of a sent bit.
  const auto nextFallingEdge = [&](std::int64_t tick) -> std::int64_t {
    for (std::int64_t bit = tick / sentBit + 1; bit < static_cast<std::int64_t>(line.size());
         ++bit) {
      if (!line[static_cast<std::size_t>(bit)] && levelAt(bit * sentBit - 1)) return bit * sentBit;
    }
    return -1;
  };

  std::string received;
  std::int64_t start = line.empty() || line[0] ? nextFallingEdge(0) : 0;
  while (start >= 0) {
    const auto sample = [&](int bit) {
      return levelAt(start + bit * receivedBit + receivedBit / 2);
    };
    if (sample(0)) {  // a glitch, not a start bit
      start = nextFallingEdge(start + receivedBit / 2);
      continue;
    }
    unsigned byte = 0;
    for (int bit = 0; bit < receiver.dataBits; ++bit) byte |= (sample(1 + bit) ? 1U : 0U) << bit;
    received += static_cast<char>(byte);
    const int stopBit = frameBits(receiver) - 1;
    start = nextFallingEdge(start + stopBit * receivedBit + receivedBit / 2);
  }
  return received;
}

}  // namespace rs422
