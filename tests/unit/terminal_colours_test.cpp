// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_colours.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// The terminal's colour numbers (setaf, setab) in ANSI order.
constexpr short kBlack = 0;
constexpr short kRed = 1;
constexpr short kGreen = 2;
constexpr short kYellow = 3;
constexpr short kBlue = 4;
constexpr short kMagenta = 5;
constexpr short kCyan = 6;
constexpr short kWhite = 7;

// The PC numbers have blue as 1 and red as 4, the terminal's the other way round. So 1 and 4
// change places, as do 3 and 6, while 0, 2, 5 and 7 stay the same.
TEST(TerminalColours, PcColoursMapToTheTerminalsByName) {
  const short expected[8] = {kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(terminalColourOf(pc), expected[pc]) << "PC " << pc;
}

// A bright colour is its dark one plus 8 after the mapping: PC 14 is 8 + 6, 6 maps to yellow (3),
// and the result is 11.
TEST(TerminalColours, SixteenColourTerminalUsesBrightColours) {
  struct Case {
    int foreground, background;
    short terminalForeground, terminalBackground;
  };
  const Case cases[] = {
      {7, 1, kWhite, kBlue},        // the form
      {14, 1, kYellow + 8, kBlue},  // yellow messages
      {15, 1, kWhite + 8, kBlue},  {9, 0, kBlue + 8, kBlack},
      {8, 7, kBlack + 8, kWhite},  {4, 6, kRed, kYellow},
  };
  // A terminal of 256 colours must give the same numbers as one of 16.
  for (int colours : {16, 256}) {
    for (const Case& c : cases) {
      const CellLook look = cellLook(c.foreground, c.background, colours);
      EXPECT_EQ(look.foreground, c.terminalForeground) << c.foreground << " on " << c.background;
      EXPECT_EQ(look.background, c.terminalBackground) << c.foreground << " on " << c.background;
      EXPECT_FALSE(look.bold);
      EXPECT_FALSE(look.reverse);
    }
  }
}

// With no bright colours to choose, PC 14 becomes yellow (3) with bold, and PC 6 the same yellow
// without it.
TEST(TerminalColours, EightColourTerminalShowsBrightAsBold) {
  for (int pc = 0; pc < 16; ++pc) {
    const CellLook look = cellLook(pc, 1, 8);
    EXPECT_EQ(look.foreground, terminalColourOf(pc % 8)) << "PC " << pc;
    EXPECT_EQ(look.background, kBlue);
    EXPECT_EQ(look.bold, pc >= 8) << "PC " << pc;
  }
}

// Here -1 stands for no colour set. Bright foregrounds turn bold and a light grey background turns
// reverse, but black on black stays plain, so a black foreground alone does not reverse.
TEST(TerminalColours, MonochromeTerminalUsesAttributesOnly) {
  struct Case {
    int foreground, background;
    bool bold, reverse;
  };
  const Case cases[] = {
      {7, 1, false, false}, {14, 1, true, false}, {0, 7, false, true},
      {15, 7, true, true},  {0, 0, false, false},
  };
  for (const Case& c : cases) {
    const CellLook look = cellLook(c.foreground, c.background, 0);
    EXPECT_EQ(look.foreground, -1);
    EXPECT_EQ(look.background, -1);
    EXPECT_EQ(look.bold, c.bold) << c.foreground << " on " << c.background;
    EXPECT_EQ(look.reverse, c.reverse) << c.foreground << " on " << c.background;
  }
}

}  // namespace
}  // namespace rs422
