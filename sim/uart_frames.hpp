// SPDX-License-Identifier: MIT
// What a UART receives of bytes that another UART sent with other line settings.
//
//   receivedAs - the bytes that a receiver with `receiver`'s rate and frame makes of `bytes`
//                sent back to back with `sender`'s: it waits for a falling edge, samples the
//                start bit, the data bits, the parity bit and the stop bit at the middle of
//                each of its own bit times, and keeps every byte as sampled (a driver that
//                does not check parity delivers bytes with a framing or parity error too)
//
// With equal settings the bytes come back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

struct UartFrame {
  int baud = 9600;
  char parity = 'N';  // N, O or E
  int dataBits = 8;   // 7 or 8; one stop bit
};

std::string receivedAs(std::string_view bytes, const UartFrame& sender, const UartFrame& receiver);

}  // namespace rs422
