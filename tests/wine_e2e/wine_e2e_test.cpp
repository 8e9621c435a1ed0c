// SPDX-License-Identifier: MIT
// rs422test.exe's form under Wine in tmux at 80x25, on rs422sim's pseudo-terminal as COM1.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "wine_end_to_end.hpp"

namespace rs422::e2e {
namespace {

// Palette numbers run from 0, and the bright shade of a colour is 8 higher, so light red is 1 + 8
// = 9. The default, -1, lies outside the palette and can't be mistaken for black.
constexpr int kAnsiRed = 1;
constexpr int kAnsiDefault = -1;

// Leading blanks are skipped, so a right-aligned number reads correctly. An entirely blank field
// leaves -1, and text that isn't a number gives 0; both fall below the bounds the tests compare
// with.
double shownNumber(const ScreenCapture& s, int row, int column, int length) {
  std::istringstream in(s.text(row, column, static_cast<std::size_t>(length)));
  double value = -1.0;
  in >> value;
  return value;
}

// Wine's console on a terminal writes PC colour 7 as the terminal's plain colours, with an
// SGR 0 that also drops the background; a light grey cell reads as the default foreground,
// and on blue as the default background too. Colours are checked on the other cells.
bool isPlainGrey(const Cell& cell) {
  return (cell.foreground == kAnsiWhite || cell.foreground == kAnsiDefault) && !cell.bold;
}

bool isBlackOrDefault(int background) {
  return background == kAnsiBlack || background == kAnsiDefault;
}

TEST_F(WineEndToEnd, TheFormShowsInItsColoursAndXLeavesItClearedWithStatusZero) {
  // A fatal failure inside a helper returns only from that helper, so the wrapper is what stops
  // the test itself.
  ASSERT_NO_FATAL_FAILURE(startWineTool());
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(1, 24, "Ambrell Process Calibration Works")) << s.dump();
  EXPECT_TRUE(s.hasAt(6, 9, "9600")) << s.dump();
  EXPECT_TRUE(s.hasAt(6, 69, "com1")) << s.dump();
  EXPECT_NE(s.row(14).find("^D^B01^E^Cb"), std::string::npos) << s.dump();
  EXPECT_NE(s.row(16).find("^BRWH1^Cb"), std::string::npos) << s.dump();
  const Cell& title = s.cell(1, 24);
  EXPECT_TRUE(isBrightYellow(title) && title.background == kAnsiBlue)
      << "title: foreground " << title.foreground << ", background " << title.background;
  const Cell& hot = s.cell(5, 7);
  EXPECT_EQ(hot.glyph, "B");
  EXPECT_TRUE(isBrightYellow(hot) && hot.background == kAnsiBlack)
      << "hot letter: foreground " << hot.foreground << ", background " << hot.background;
  // The cell right after the hot letter must already be grey, which shows that the highlight
  // covers one letter only.
  const Cell& label = s.cell(5, 8);
  EXPECT_TRUE(isPlainGrey(label) && isBlackOrDefault(label.background))
      << "label: foreground " << label.foreground << ", background " << label.background;
  const Cell& between = s.cell(5, 18);
  EXPECT_TRUE(isBrightYellow(between) && between.background == kAnsiBlue)
      << "between the fields: foreground " << between.foreground << ", background "
      << between.background;

  // The shell prints the exit status and then sleeps, so the pane is still there to be captured
  // after the program has gone.
  tmux.type("x");
  ASSERT_TRUE(waitForExit("0"));
  EXPECT_FALSE(tmux.lastScreen().contains("Ambrell")) << tmux.lastScreen().dump();
}

TEST_F(WineEndToEnd, GoesOnLineAndRunsSingleTestsWithTheReplyOrABlinkingNoResponse) {
  ASSERT_NO_FATAL_FAILURE(startWineTool({"--delay", "300"}));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  EXPECT_NE(fileText(sim->log()).find("rx ^D^B01^E^Cb -> tx :01"), std::string::npos)
      << fileText(sim->log());

  tmux.type(" ");
  // The time stands one row below the reply, and both are then read from the same capture.
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(17, 5, "Received message")) << s.dump();
  EXPECT_TRUE(s.hasAt(17, 28, ":01WH7K2T      ")) << s.dump();
  const double seconds = shownNumber(s, 18, 28, 20);
  // The simulator holds its reply for 300 ms; 0.29 leaves a little room for rounding, and 1.5
  // stays well under the wait for a missing reply.
  EXPECT_GE(seconds, 0.29) << s.dump();
  EXPECT_LT(seconds, 1.5) << s.dump();

  // Blink shows as the bright background: light red on light blue.
  sim->pause();
  // Taken before the key is sent, so the measured span can't come out shorter than the program's
  // own wait.
  const auto sent = std::chrono::steady_clock::now();
  tmux.type(" ");
  // The trailing blanks matter: "Received message" is 16 characters and "No Response:" 12, so
  // leftovers of the earlier label would fail the match.
  ASSERT_TRUE(tmux.waitForText(17, 5, "No Response:       "));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1950));
  const Cell& c = tmux.lastScreen().cell(17, 5);
  EXPECT_TRUE(c.foreground == kAnsiRed + 8 && c.background == kAnsiBlue + 8)
      << "foreground " << c.foreground << ", background " << c.background;
  sim->resume();
  tmux.type("z");
  EXPECT_TRUE(tmux.waitForText(1, 24, "Ambrell Process Calibration Works"));
  // One missed reply must not take the form off line.
  EXPECT_TRUE(tmux.lastScreen().hasAt(24, 66, "  On-Line")) << tmux.lastScreen().dump();
}

TEST_F(WineEndToEnd, ARepeatedTestShowsItsPassRate) {
  ASSERT_NO_FATAL_FAILURE(startWineTool());
  tmux.type("o");
  ASSERT_TRUE(tmux.waitForText(11, 24, " Received data "));
  tmux.type("r");
  tmux.type("7K2T");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForText(12, 29, "7K2T"));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.type(" ");
  // The pass counter is blank until it is first written, which reads as -1 and keeps the wait
  // going.
  ASSERT_TRUE(
      tmux.waitForScreen([](const ScreenCapture& s) { return shownNumber(s, 18, 25, 7) >= 30; },
                         "30 passes", std::chrono::seconds(30)));
  tmux.type("q");
  ASSERT_TRUE(tmux.waitForText(23, 5, "Pass Rate : 100.00 %"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(18, 32, ":01WH7K2T")) << s.dump();
  // A count of nothing is left blank, not shown as 0.
  EXPECT_EQ(s.text(19, 25, 7), std::string(7, ' ')) << "no failures\n" << s.dump();
  EXPECT_EQ(s.text(20, 30, 7), std::string(7, ' ')) << "no missing replies\n" << s.dump();
}

TEST_F(WineEndToEnd, APortWithNoDeviceBehindItIsReported) {
  ASSERT_NO_FATAL_FAILURE(startWineTool());
  tmux.type("t");
  // COM2 maps to a path that doesn't exist, so opening it has to fail.
  ASSERT_TRUE(tmux.waitForText(6, 69, "com2"));
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForText(24, 3, "Wrong Com Port"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(25, 3, "Press any key to continue"));
  // Here q is just the key that dismisses the message; the form comes back afterwards.
  tmux.type("q");
  // The redrawn form is complete once its last field, the status, is there.
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(1, 24, "Ambrell Process Calibration Works"));
}

TEST_F(WineEndToEnd, CtrlCEndsTheProgramAndGivesTheConsoleBack) {
  ASSERT_NO_FATAL_FAILURE(startWineTool());
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.press("C-c");
  // 130 is the shell convention for an interrupt, 128 + 2.
  ASSERT_TRUE(waitForExit("130"));
  EXPECT_FALSE(tmux.lastScreen().contains("Ambrell")) << tmux.lastScreen().dump();
}

}  // namespace
}  // namespace rs422::e2e
