// SPDX-License-Identifier: MIT
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rs422 {
namespace {

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// Fills rows 1 to 25 with "r01" ... "r25" so scrolls show which row went where.
void labelRows(Console& console) {
  // The zero in front of single digits makes each label three characters long, so tests can read
  // any row's label with the same width.
  for (int row = 1; row <= kRows; ++row) {
    console.moveCursor(row, 1);
    console.writeText((row < 10 ? "r0" : "r") + std::to_string(row));
  }
}

// Clearing keeps the colours in effect, here 14 on 1, whereas selecting the text mode goes back to
// 7 on 0. Both put the cursor at row 1, column 1.
TEST(ConsoleTest, TextModeAndClearScreenFillWithSpacesInTheColoursInEffect) {
  Console console;
  console.setColour(14, 1);
  console.writeText("abc");
  console.clearScreen();
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Stops at the first wrong cell instead of reporting up to 2000 of them. The parentheses
      // around Cell keep the commas in its braces from splitting the macro's arguments.
      ASSERT_EQ(console.cell(row, column), (Cell{' ', 14, 1, false})) << row << "," << column;
    }
  }
  console.moveCursor(10, 10);
  console.selectTextMode();
  EXPECT_EQ(console.cell(25, 80), (Cell{' ', 7, 0, false}));
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// Foreground values from 16 to 31 mean the colour 16 lower, blinking: 28 is 12 with blink. Larger
// values wrap, so 33 is 1 without blink, and -1 wraps to 31, which is a blinking 15. The
// background is taken modulo 8, turning 9 into 1 and -1 into 7.
TEST(ConsoleTest, ColoursOfWrittenCells) {
  struct Case {
    int foreground, background;
    Cell written;
  };
  const Case cases[] = {
      {14, 1, {'x', 14, 1, false}},
      {28, 1, {'x', 12, 1, true}},  // blinking light red
      {16, 7, {'x', 0, 7, true}},
      {33, 9, {'x', 1, 1, false}},  // foreground modulo 32, background modulo 8
      {-1, -1, {'x', 15, 7, true}},
  };
  for (const auto& c : cases) {
    Console console;
    console.setColour(c.foreground, c.background);
    console.writeText("x");
    EXPECT_EQ(console.cell(1, 1), c.written) << c.foreground << " on " << c.background;
  }
}

TEST(ConsoleTest, WriteTextFollowsTheCursorAndMoveCursorClamps) {
  Console console;
  console.moveCursor(9, 31);
  console.writeText("01");
  // Reads one column more on either side of the text, which shows that nothing beside it was
  // written.
  EXPECT_EQ(console.textAt(9, 30, 4), " 01 ");
  EXPECT_EQ(console.cursorRow(), 9);
  EXPECT_EQ(console.cursorColumn(), 33);

  struct Case {
    int row, column, expectedRow, expectedColumn;
  };
  // Row and column are clamped separately, so a bad row leaves a good column as it is.
  const Case cases[] = {{0, 0, 1, 1}, {30, 99, 25, 80}, {-5, 40, 1, 40}, {12, 81, 12, 80}};
  for (const auto& c : cases) {
    console.moveCursor(c.row, c.column);
    EXPECT_EQ(console.cursorRow(), c.expectedRow) << c.row << "," << c.column;
    EXPECT_EQ(console.cursorColumn(), c.expectedColumn) << c.row << "," << c.column;
  }
}

// Filling column 80 does not move the cursor on. It stays there with a wrap pending, and only the
// next character carries out the move to the following row.
TEST(ConsoleTest, WritingPastColumnEightyWrapsBeforeTheNextCharacter) {
  Console console;
  console.moveCursor(5, 79);
  console.writeText("ab");
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 80);
  EXPECT_TRUE(console.wrapPending());
  console.writeText("c");
  EXPECT_EQ(console.textAt(5, 79, 2), "ab");
  EXPECT_EQ(console.textAt(6, 1, 2), "c ");
  EXPECT_EQ(console.cursorRow(), 6);
  EXPECT_EQ(console.cursorColumn(), 2);
  EXPECT_FALSE(console.wrapPending());
}

TEST(ConsoleTest, FillingRowTwentyFiveDoesNotScrollUntilTheNextCharacter) {
  Console console;
  labelRows(console);
  console.moveCursor(25, 1);
  // The last column of the last row is filled here, but the wrap is merely pending, so nothing has
  // scrolled yet.
  console.writeText(std::string(80, 'z'));
  EXPECT_EQ(console.scrollCount(), 0u);
  EXPECT_EQ(console.textAt(24, 1, 3), "r24");
  EXPECT_EQ(console.rowText(25), std::string(80, 'z'));

  console.writeText("x");  // line end from row 25: rows 1 to 24 move up, row 25 stays
  EXPECT_EQ(console.scrollCount(), 1u);
  EXPECT_EQ(console.textAt(1, 1, 3), "r02");
  EXPECT_EQ(console.textAt(23, 1, 3), "r24");
  // The new character lands on row 24, not 25, since the scrolled area ends there.
  EXPECT_EQ(console.rowText(24), "x" + spaces(79));
  EXPECT_EQ(console.rowText(25), std::string(80, 'z'));
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 2);
}

TEST(ConsoleTest, LineEndsScrollFromRowsTwentyFourAndTwentyFive) {
  struct Case {
    int row;
    int scrolls;
    const char* row1;
    const char* row23;
  };
  // A line end on row 23 just moves down to 24. From 24 or 25 it scrolls rows 1 to 24 once and
  // leaves the cursor on row 24, with row 25 untouched.
  const Case cases[] = {
      {23, 0, "r01", "r23"},
      {24, 1, "r02", "r24"},
      {25, 1, "r02", "r24"},
  };
  for (const auto& c : cases) {
    Console console;
    labelRows(console);
    console.setColour(14, 1);
    console.moveCursor(c.row, 10);
    console.writeLine("end");
    EXPECT_EQ(console.scrollCount(), static_cast<std::uint64_t>(c.scrolls)) << "row " << c.row;
    EXPECT_EQ(console.textAt(1, 1, 3), c.row1) << "row " << c.row;
    EXPECT_EQ(console.textAt(23, 1, 3), c.row23) << "row " << c.row;
    EXPECT_EQ(console.textAt(25, 1, 3), "r25") << "row " << c.row;
    EXPECT_EQ(console.cursorRow(), 24) << "row " << c.row;
    EXPECT_EQ(console.cursorColumn(), 1) << "row " << c.row;
  }
  Console console;
  labelRows(console);
  console.setColour(14, 1);
  console.moveCursor(24, 1);
  console.writeText("\n");
  EXPECT_EQ(console.cell(24, 1), (Cell{' ', 14, 1, false})) << "new row 24 in the colours";
  EXPECT_EQ(console.cell(25, 1).byte, 'r');
}

// Tab stops lie at columns 1, 9, 17 and so on up to 73, and a tab overwrites what it passes with
// spaces. Carriage return and line feed are each a full line end, so the pair moves down two rows.
// The cursor codes 0x1C to 0x1F change no cell and stop at the screen's edges.
TEST(ConsoleTest, ControlCodes) {
  struct Case {
    const char* name;
    int row, column;  // where the text starts
    std::string text;
    int expectedRow, expectedColumn;
    int checkRow, checkColumn;
    std::string expectedText;
  };
  // Codes followed by the letter b are split into two literals, as b is a hexadecimal digit and
  // would become part of the escape.
  const Case cases[] = {
      {"tab from column 1", 3, 1, "a\tb", 3, 10, 3, 1, "a       b"},
      {"tab at a stop moves on", 3, 9, "\tb", 3, 18, 3, 9, "        b"},
      {"tab to column 73", 3, 70, "\t", 3, 73, 3, 70, "   "},
      {"tab past column 80", 3, 75, "\tb", 4, 2, 4, 1, "b"},
      {"carriage return", 3, 5, "a\rb", 4, 2, 4, 1, "b"},
      {"line feed", 3, 5, "a\nb", 4, 2, 4, 1, "b"},
      {"cr lf is two line ends", 3, 5, "a\r\nb", 5, 2, 5, 1, "b"},
      {"home", 7, 7,
       "\x0b"
       "b",
       1, 2, 1, 1, "b"},
      {"right", 7, 7,
       "\x1c"
       "b",
       7, 9, 7, 7, "-b"},
      {"left", 7, 7,
       "\x1d"
       "b",
       7, 7, 7, 6, "b-"},
      {"up", 7, 7,
       "\x1e"
       "b",
       6, 8, 6, 7, "b"},
      {"down", 7, 7,
       "\x1f"
       "b",
       8, 8, 8, 7, "b"},
      {"right stops at 80", 7, 80, "\x1c", 7, 80, 7, 80, "-"},
      {"left stops at 1", 7, 1, "\x1d", 7, 1, 7, 1, "-"},
      {"up stops at row 1", 1, 5, "\x1e", 1, 5, 1, 5, "-"},
      {"down stops at row 25", 25, 5, "\x1f", 25, 5, 25, 5, "-"},
      {"other codes are glyphs", 7, 1, "\x01\x1b\x7f\xdb", 7, 5, 7, 1, "\x01\x1b\x7f\xdb"},
  };
  for (const auto& c : cases) {
    Console console;
    for (int row = 1; row <= kRows; ++row) {  // a background that shows what was written
      console.moveCursor(row, 1);
      // Row 25 gets one dash less, so the background does not fill the screen's last cell.
      console.writeText(std::string(row == kRows ? 79 : 80, '-'));
    }
    console.moveCursor(c.row, c.column);
    console.writeText(c.text);
    EXPECT_EQ(console.cursorRow(), c.expectedRow) << c.name;
    EXPECT_EQ(console.cursorColumn(), c.expectedColumn) << c.name;
    // The width read is that of the expected text, so each row of the table checks just as many
    // cells as it spells out.
    EXPECT_EQ(console.textAt(c.checkRow, c.checkColumn, static_cast<int>(c.expectedText.size())),
              c.expectedText)
        << c.name;
  }
}

// Beyond column 73 no stop is left, so the tab blanks columns 75 to 80, six cells, and leaves
// column 74 alone.
TEST(ConsoleTest, TabFromColumnSeventyFiveBlanksToTheRowEnd) {
  Console console;
  console.moveCursor(3, 1);
  console.writeText(std::string(80, '-'));
  console.moveCursor(3, 75);
  console.writeText("\t");
  EXPECT_EQ(console.textAt(3, 74, 7), "-" + spaces(6));
}

// Unlike clearScreen, which blanks all 25 rows, the form feed code spares row 25. The cleared
// cells take the current colours.
TEST(ConsoleTest, FormFeedClearsRowsOneToTwentyFourOnly) {
  Console console;
  labelRows(console);
  console.setColour(2, 4);
  console.moveCursor(12, 12);
  console.writeText("\x0c");
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 2, 4, false}));
  EXPECT_EQ(console.cell(24, 80), (Cell{' ', 2, 4, false}));
  EXPECT_EQ(console.textAt(25, 1, 3), "r25");
}

TEST(ConsoleTest, BellIsCountedAndWritesNothing) {
  Console console;
  console.moveCursor(4, 4);
  const auto revision = console.revision();
  console.writeText("\a\a");
  EXPECT_EQ(console.bellCount(), 2);
  EXPECT_EQ(console.revision(), revision);
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 4);
}

// The full row leaves a wrap pending, and the line end uses it up instead of adding a second one.
// Otherwise the cursor would be on row 12 here.
TEST(ConsoleTest, ALineEndAfterAFullRowEndsOnlyThatRow) {
  Console console;
  console.moveCursor(10, 1);
  console.writeLine(std::string(80, 'a'));
  EXPECT_EQ(console.cursorRow(), 11);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// The revision tells whether the picture changed. Rewriting equal cells or moving the cursor
// leaves it alone, while a different colour under the same byte counts as a change. Only an
// increase is required, not a particular step.
TEST(ConsoleTest, RevisionIncreasesOnlyWhenACellChanges) {
  Console console;
  auto revision = console.revision();
  console.moveCursor(3, 3);
  console.writeText("ab");
  EXPECT_GT(console.revision(), revision);
  revision = console.revision();
  console.moveCursor(3, 3);
  console.writeText("ab");
  console.moveCursor(20, 20);
  EXPECT_EQ(console.revision(), revision) << "same text again, cursor moves";
  console.setColour(3, 0);
  console.moveCursor(3, 3);
  console.writeText("a");
  EXPECT_GT(console.revision(), revision) << "same byte in another colour";
  revision = console.revision();
  console.clearScreen();
  EXPECT_GT(console.revision(), revision);
}

// A number has a space or a minus in front and a space behind, so 4 gives " 4 " and -12 gives "-12
// ". The fraction drops its leading zero. The explicit integer types pick the overload, and the
// true argument ends the line, which is why the cursor moves to row 19.
TEST(ConsoleTest, NumbersAndPicturesAreWrittenAtTheCursor) {
  Console console;
  console.moveCursor(18, 25);
  console.writeNumber(std::int16_t{4});
  console.writeNumber(std::int32_t{-12});
  console.writeNumber(0.0546875f, true);
  EXPECT_EQ(console.textAt(18, 25, 17), " 4 -12  .0546875 ");
  EXPECT_EQ(console.cursorRow(), 19);
  EXPECT_EQ(console.cursorColumn(), 1);
  console.moveCursor(23, 17);
  // The picture is six characters wide, so 33.333332 is rounded to two decimals and padded to "
  // 33.33". No line end follows.
  console.writeFormatted("###.##", 33.333332f);
  console.writeText(" %");
  EXPECT_EQ(console.textAt(23, 17, 8), " 33.33 %");
  EXPECT_EQ(console.cursorRow(), 23);
}

// Asking for a cell or row off the screen throws, but a text range that starts on the screen is
// cut: ten columns from 79 give just the two that exist.
TEST(ConsoleTest, ReadingOutsideTheScreenThrows) {
  Console console;
  EXPECT_THROW(console.cell(0, 1), std::out_of_range);
  EXPECT_THROW(console.cell(1, 81), std::out_of_range);
  EXPECT_THROW(console.rowText(26), std::out_of_range);
  EXPECT_EQ(console.textAt(1, 79, 10), "  ") << "clipped at column 80";
}

}  // namespace
}  // namespace rs422
