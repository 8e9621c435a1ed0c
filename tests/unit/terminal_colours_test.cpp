#include "platform/posix/terminal_colours.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

namespace rs422 {
namespace {

TEST(TerminalColours, PcColoursMapToCursesByName) {
  const short expected[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(cursesColourOf(pc), expected[pc]) << "PC " << pc;
}

TEST(TerminalColours, SixteenColourTerminalUsesBrightColours) {
  struct Case {
    int foreground, background;
    short cursesForeground, cursesBackground;
  };
  const Case cases[] = {
      {7, 1, COLOR_WHITE, COLOR_BLUE},        // the form
      {14, 1, COLOR_YELLOW + 8, COLOR_BLUE},  // yellow messages
      {15, 1, COLOR_WHITE + 8, COLOR_BLUE},  {9, 0, COLOR_BLUE + 8, COLOR_BLACK},
      {8, 7, COLOR_BLACK + 8, COLOR_WHITE},  {4, 6, COLOR_RED, COLOR_YELLOW},
  };
  for (int colours : {16, 256}) {
    for (const Case& c : cases) {
      const CellLook look = cellLook(c.foreground, c.background, colours);
      EXPECT_EQ(look.foreground, c.cursesForeground) << c.foreground << " on " << c.background;
      EXPECT_EQ(look.background, c.cursesBackground) << c.foreground << " on " << c.background;
      EXPECT_FALSE(look.bold);
      EXPECT_FALSE(look.reverse);
    }
  }
}

TEST(TerminalColours, EightColourTerminalShowsBrightAsBold) {
  for (int pc = 0; pc < 16; ++pc) {
    const CellLook look = cellLook(pc, 1, 8);
    EXPECT_EQ(look.foreground, cursesColourOf(pc % 8)) << "PC " << pc;
    EXPECT_EQ(look.background, COLOR_BLUE);
    EXPECT_EQ(look.bold, pc >= 8) << "PC " << pc;
  }
}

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

TEST(TerminalColours, PairsAreAllocatedOncePerCombination) {
  ColourPairs pairs(256);
  const ColourPairs::Pair form = pairs.pairFor(COLOR_WHITE, COLOR_BLUE);
  EXPECT_TRUE(form.isNew);
  EXPECT_NE(form.number, 0);
  const ColourPairs::Pair again = pairs.pairFor(COLOR_WHITE, COLOR_BLUE);
  EXPECT_FALSE(again.isNew);
  EXPECT_EQ(again.number, form.number);

  std::set<short> numbers;
  for (short foreground = 0; foreground < 16; ++foreground) {
    for (short background = 0; background < 8; ++background) {
      numbers.insert(pairs.pairFor(foreground, background).number);
    }
  }
  EXPECT_EQ(numbers.size(), 128u);
  EXPECT_EQ(numbers.count(0), 0u);
}

TEST(TerminalColours, ExhaustedPairsFallBackToTheDefault) {
  ColourPairs pairs(3);  // pairs 1 and 2 only
  EXPECT_EQ(pairs.pairFor(7, 4).number, 1);
  EXPECT_EQ(pairs.pairFor(3, 4).number, 2);
  const ColourPairs::Pair third = pairs.pairFor(6, 4);
  EXPECT_EQ(third.number, 0);
  EXPECT_FALSE(third.isNew);
  EXPECT_EQ(pairs.pairFor(7, 4).number, 1);
}

}  // namespace
}  // namespace rs422
