// SPDX-License-Identifier: MIT
// How a console byte looks on a terminal whose locale cannot show Unicode: a plain ASCII
// stand-in for its code page 437 glyph (platform/cp437.hpp). A stand-in is never a control
// character, so no byte the program writes reaches the terminal as a command.
//
//   asciiStandIn  - a printable ASCII character close to the byte's glyph
#pragma once

#include <cstdint>

namespace rs422 {

char asciiStandIn(std::uint8_t byte);

}  // namespace rs422
