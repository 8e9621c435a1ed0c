// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_glyphs.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// Runs every byte value through the ASCII replacement for glyphs, which must give one printable
// character so that a cell keeps its width, and must leave printable ASCII as it is.
TEST(TerminalGlyphs, AsciiStandInsArePrintableAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const char standIn = asciiStandIn(static_cast<std::uint8_t>(byte));
    EXPECT_GE(standIn, 0x20) << "byte " << byte;
    EXPECT_LT(standIn, 0x7F) << "byte " << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(standIn, static_cast<char>(byte));
    }
  }
  EXPECT_EQ(asciiStandIn(0x00), ' ');
  EXPECT_EQ(asciiStandIn(0x80), 'C');  // C cedilla
  // Line and block glyphs get characters of a similar shape.
  EXPECT_EQ(asciiStandIn(0xB3), '|');
  EXPECT_EQ(asciiStandIn(0xC4), '-');
  EXPECT_EQ(asciiStandIn(0xDB), '#');
  EXPECT_EQ(asciiStandIn(0xFF), ' ');
}

}  // namespace
}  // namespace rs422
