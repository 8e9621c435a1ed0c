// SPDX-License-Identifier: MIT
#include "platform/windows/console_cells.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace rs422 {
namespace {

// Tests how an emulated text screen is carried over to a Windows console: a cell's colours become
// an attribute word, its byte becomes a Unicode character, and two grids are compared to find the
// stretches that need drawing. The attribute cases pair one cell with its expected word; the
// drawing test keeps an older grid as the picture already shown and compares later states of the
// same Console with it.
struct AttributeCase {
  Cell cell;
  WORD attribute;
};

// Both sides use bits 1, 2, 4 and 8 for blue, green, red and intensity, with the background
// shifted up by four. Cell 12 on 1 gives 0x1C, and blinking adds 0x80 to make 0x9C.
TEST(ConsoleCells, PcColoursAreTheConsoleAttributesAndBlinkBrightensTheBackground) {
  constexpr WORD kYellow = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
  constexpr WORD kLightGrey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  const std::vector<AttributeCase> cases{
      {{'A', 7, 1, false}, kLightGrey | BACKGROUND_BLUE},
      {{'A', 14, 1, false}, kYellow | BACKGROUND_BLUE},
      {{'A', 14, 0, false}, kYellow},
      {{'A', 0, 7, false}, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
      {{'A', 15, 4, false}, kLightGrey | FOREGROUND_INTENSITY | BACKGROUND_RED},
      {{'A', 12, 1, true},
       FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_BLUE | BACKGROUND_INTENSITY},
      {{'A', 14, 0, true}, kYellow | BACKGROUND_INTENSITY},
      // Light blue blinking on blue would vanish in a light blue background: no blink then.
      {{'A', 9, 1, true}, FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE},
      {{'A', 8, 0, true}, FOREGROUND_INTENSITY},
  };
  for (const AttributeCase& c : cases) {
    EXPECT_EQ(consoleAttribute(c.cell), c.attribute)
        << "foreground " << int{c.cell.foreground} << " on " << int{c.cell.background}
        << (c.cell.blink ? " blinking" : "");
  }
}

TEST(ConsoleCells, EveryByteShowsAsItsCodePageGlyph) {
  EXPECT_EQ(consoleCharacter('A'), L'A');
  EXPECT_EQ(consoleCharacter(0x00), L' ');
  EXPECT_EQ(consoleCharacter(0x01), L'\u263A');
  EXPECT_EQ(consoleCharacter(0x0D), L'\u266A') << "a carriage return is a glyph in a cell";
  EXPECT_EQ(consoleCharacter(0x1B), L'\u2190');
  EXPECT_EQ(consoleCharacter(0x7F), L'\u2302');
  EXPECT_EQ(consoleCharacter(0x82), L'\u00E9');
  EXPECT_EQ(consoleCharacter(0xB0), L'\u2591');
  EXPECT_EQ(consoleCharacter(0xC9), L'\u2554');
  EXPECT_EQ(consoleCharacter(0xFF), L'\u00A0');
}

TEST(ConsoleCells, OnlyTheChangedRunsOfEachRowAreDrawn) {
  Console console;
  CellGrid shown = cellsOf(console);
  EXPECT_TRUE(changedRuns(shown, cellsOf(console)).empty()) << "nothing changed";

  console.moveCursor(3, 10);
  console.writeText("abc");
  console.moveCursor(3, 20);
  console.writeText("d");
  console.moveCursor(25, 79);
  console.writeText("ef");
  // The cursor counts from 1, the runs from 0 with both ends included: "abc" at row 3, column 10
  // is {2, 9, 11}. The unchanged gap before "d" splits row 2 into two runs.
  const std::vector<CellRun> expected{{2, 9, 11}, {2, 19, 19}, {24, 78, 79}};
  EXPECT_EQ(changedRuns(shown, cellsOf(console)), expected);

  // A colour change alone is a change; writing what is there already is none.
  shown = cellsOf(console);
  console.setColour(14, 1);
  console.moveCursor(3, 11);
  console.writeText("b");
  console.setColour(7, 0);
  console.moveCursor(3, 12);
  // This "c" has the character and colours it had before, so only the "b" at column index 10
  // differs.
  console.writeText("c");
  EXPECT_EQ(changedRuns(shown, cellsOf(console)), (std::vector<CellRun>{{2, 10, 10}}));

  console.setColour(7, 1);
  console.clearScreen();
  const std::vector<CellRun> whole = changedRuns(shown, cellsOf(console));
  // Blank cells count too, because their background changed. The size is asserted first since the
  // loop below indexes by row.
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(kRows));
  for (int row = 0; row < kRows; ++row) EXPECT_EQ(whole[row], (CellRun{row, 0, kColumns - 1}));
}

}  // namespace
}  // namespace rs422
