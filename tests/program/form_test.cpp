// SPDX-License-Identifier: MIT
#include "screen/form.hpp"

#include <gtest/gtest.h>

#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Program;

// One piece of text expected on the screen. Rows and columns count from 1, and the length of the
// text also sets how many cells have their colours checked. A negative foreground means that any
// foreground will do.
struct Placed {
  int row;
  int column;
  std::string text;
  int foreground;
  int background;
};

// Compares the text as a whole and then the colours cell by cell. These are EXPECT checks, so one
// run reports every wrong cell of a field and goes on to the next field.
void expectPlaced(const Program& p, const Placed& want) {
  EXPECT_EQ(p.text(want.row, want.column, static_cast<int>(want.text.size())), want.text)
      << "row " << want.row << " column " << want.column;
  for (std::size_t i = 0; i < want.text.size(); ++i) {
    const Cell& cell = p.console.cell(want.row, want.column + static_cast<int>(i));
    if (want.foreground >= 0) {
      EXPECT_EQ(cell.foreground, want.foreground) << want.text << " at " << want.row << ":" << i;
    }
    EXPECT_EQ(cell.background, want.background) << want.text << " at " << want.row << ":" << i;
  }
}

class FormTest : public ::testing::Test {
 protected:
  Program p;
  // With no key to read, run() draws the form and comes back with -1, which sets it apart from the
  // 0 that the X key gives.
  void SetUp() override { EXPECT_EQ(p.run(), -1); }  // no keys: the start form
};

TEST_F(FormTest, StartFormShowsEveryFieldWithItsColours) {
  // The colours are the numbers of the 16-colour text palette: 14 yellow, 7 light grey, 1 blue, 0
  // black. A label is split where its colour changes, so the letter of its key stands alone in
  // yellow: in "Block check" that is the l at column 37, between the grey pieces at 35 and 38.
  const Placed placed[] = {
      {1, 24, "Ambrell Process Calibration Works", 14, 1},
      {2, 22, "7K2T RS422 SERIAL COMMUNICATIONS TEST", 14, 1},
      {5, 5, "  B", 14, 0},
      {5, 8, "audrate   ", 7, 0},
      {6, 5, "    9600     ", 7, 0},
      {5, 20, "   P", 14, 0},
      {5, 24, "rotocol  ", 7, 0},
      {6, 20, "    ASCII    ", 7, 0},
      {5, 35, " B", 7, 0},
      {5, 37, "l", 14, 0},
      {5, 38, "ock check ", 7, 0},
      {6, 35, "     Off     ", 7, 0},
      {5, 50, "   P", 7, 0},
      {5, 54, "a", 14, 0},
      {5, 55, "rity    ", 7, 0},
      {6, 50, "    None     ", 7, 0},
      {5, 65, "  Com Por", 7, 0},
      {5, 74, "t   ", 14, 0},
      {6, 65, "    com1     ", 7, 0},
      {8, 5, "    C", 14, 0},
      {8, 10, "ommand    ", 7, 0},
      {9, 5, "    Read       ", 7, 0},
      {8, 24, "    A", 7, 0},
      {8, 29, "d", 14, 0},
      {8, 30, "dress    ", 7, 0},
      {9, 24, "       01      ", 7, 0},
      {8, 43, "   M", 14, 0},
      {8, 47, "nemonic    ", 7, 0},
      {9, 43, "      WH       ", 7, 0},
      {11, 5, "      M", 7, 0},
      {11, 12, "o", 14, 0},
      {11, 13, "de     ", 7, 0},
      {12, 5, "     Single    ", 7, 0},
      {11, 43, "    Spacebar   ", 14, 0},
      {12, 43, "Execute Command", 7, 0},
      {11, 62, "       X       ", 14, 0},
      {12, 62, "     Exit      ", 7, 0},
      {23, 64, " 7", 14, 0},
      {23, 66, "K2T Status ", 7, 0},
      {24, 64, "   Off-Line  ", 7, 0},
      {14, 5, "Initialization   : ", 14, 1},
      {14, 24, "    ^D^B01^E^Cb     ", 14, 0},
      {16, 5, "Transmit message : ", 14, 1},
      {16, 24, "      ^BRWH1^Cb     ", 14, 0},
  };
  for (const Placed& want : placed) expectPlaced(p, want);
}

TEST_F(FormTest, FieldsThatComeAndGoShowOnlyTheBackground) {
  // Cleared areas keep the foreground in effect at the clear; only the background shows.
  expectPlaced(p, {8, 62, std::string(15, ' '), 7, 1});
  expectPlaced(p, {9, 62, std::string(15, ' '), 7, 1});
  expectPlaced(p, {11, 24, std::string(15, ' '), 7, 1});
  expectPlaced(p, {12, 24, std::string(15, ' '), 7, 1});
  // These rows are blank on the start form over their full width. The foreground of a blank cannot
  // be seen, so -1 leaves it unchecked.
  for (int row : {3, 4, 7, 10, 13, 15, 17, 18, 19, 20, 21, 22, 25}) {
    expectPlaced(p, {row, 1, std::string(80, ' '), -1, 1});
  }
}

TEST_F(FormTest, DrawingTwiceGivesTheSameScreenAndChangesNoSetting) {
  // SetUp has drawn the form once already. The console and the settings are copied here so that
  // the second drawing has something to be compared with.
  Console before = p.console;
  SessionState settings = p.session;
  drawScreen(p.ctx);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // An ASSERT stops at the first cell that differs instead of printing a message for each one.
      ASSERT_EQ(p.console.cell(row, column), before.cell(row, column)) << row << ":" << column;
    }
  }
  EXPECT_EQ(p.session.baudText, settings.baudText);
  EXPECT_EQ(p.session.initMessage, settings.initMessage);
  EXPECT_EQ(p.console.foreground(), 14);
}

TEST_F(FormTest, CodedValuesShowTheirTextsAndUnknownValuesStayBlank) {
  // The numbers are outside the usual values on purpose: 7, 3 and 5 must still show as Alt.C., On
  // and On-Line. The letters S and M match no text, so those two fields must come out blank.
  p.session.protocolNumber = 7;
  p.session.blockCheckOn = 3;
  p.session.onLine = 5;
  p.session.parityLetter = "S";
  p.session.commandLetter = "M";
  drawScreen(p.ctx);
  EXPECT_EQ(p.text(6, 20, 13), "    Alt.C.   ");
  EXPECT_EQ(p.text(6, 35, 13), "      On     ");
  EXPECT_EQ(p.text(24, 64, 13), "    On-Line  ");
  EXPECT_EQ(p.text(6, 50, 13), std::string(13, ' '));
  EXPECT_EQ(p.text(9, 5, 15), std::string(15, ' '));
  // The blank field is still painted in black: it loses its text, not its place on the blue form.
  EXPECT_EQ(p.console.cell(6, 50).background, 0);
}

TEST_F(FormTest, AShorterValueLeavesNothingOfALongerOne) {
  p.session.protocolNumber = 2;
  showProtocolField(p.ctx);
  EXPECT_EQ(p.text(6, 24, 6), "Alt.C.");
  p.session.protocolNumber = 1;
  showProtocolField(p.ctx);
  // "ASCII" is one character shorter than "Alt.C.", so a field written without padding would read
  // "ASCII." here.
  EXPECT_EQ(p.text(6, 24, 6), "ASCII ");
}

}  // namespace
}  // namespace rs422
