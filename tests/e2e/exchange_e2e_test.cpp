// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/file_text.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using testing::fileText;

// The number the form shows at `row`, `column` in the console's number format.
double shownNumber(const ScreenCapture& s, int row, int column) {
  // Twenty cells are read from `column`. If they are all spaces, the end is met before a number is
  // converted and -1.0 stands.
  std::istringstream in(s.text(row, column, 20));
  double value = -1.0;
  in >> value;
  return value;
}

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // The search goes on one character after each find, so overlapping finds count too: "aa" is
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Polls the simulator's log until `part` is in it `count` times.
::testing::AssertionResult waitForLog(const SimulatedController& sim, std::string_view part,
                                      std::size_t count) {
  auto deadline = steady_clock::now() + std::chrono::seconds(5);
  // The log is read afresh on each round, and more finds than `count` also do. The deadline is
  // checked after the count, so the log is read at least once.
  while (occurrences(fileText(sim.log()), part) < count) {
    if (steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "the log has not " << count << " times " << part << ":\n"
             << fileText(sim.log());
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return ::testing::AssertionSuccess();
}

bool blank(const ScreenCapture& s, int row) {
  return s.row(row).find_first_not_of(' ') == std::string::npos;
}

TEST_F(EndToEnd, TheOnLineKeySendsTheInitializationAndTogglesTheLink) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  EXPECT_NE(fileText(sim->log()).find("rx ^D^B01^E^Cb -> tx :01"), std::string::npos)
      << fileText(sim->log());
  tmux.type("7");
  EXPECT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  // Going off-line sends nothing: two on-line keys, two initializations.
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForText(24, 66, "  On-Line"));
  std::string log = fileText(sim->log());
  std::size_t inits = occurrences(log, "rx ^D^B01^E^Cb");
  // Each message received has one "rx ", so equal counts mean that the initializations were all
  // the simulator got.
  EXPECT_EQ(occurrences(log, "rx "), inits) << log;
  EXPECT_EQ(inits, 2U) << log;
}

TEST_F(EndToEnd, ASingleTestShowsTheReplyAndItsResponseTime) {
  ASSERT_NO_FATAL_FAILURE(startTool({"--delay", "300"}));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(17, 5, "Received message")) << s.dump();
  // The spaces after the reply are checked too: nothing else may stand in that part of the field.
  EXPECT_TRUE(s.hasAt(17, 28, ":01WH7K2T      ")) << s.dump();
  double seconds = shownNumber(s, 18, 28);
  // The first byte comes 0.3 s after the command; a slow machine only adds to that.
  EXPECT_GE(seconds, 0.29) << s.dump();
  // The upper bound leaves 1.2 s for a slow machine and is still under the 2 s reply limit.
  EXPECT_LT(seconds, 1.5) << s.dump();
  EXPECT_TRUE(isBrightYellow(s.cell(17, 28)) && s.cell(17, 28).background == kAnsiBlue);
  EXPECT_TRUE(s.hasAt(24, 66, "  On-Line")) << s.dump();
}

TEST_F(EndToEnd, AnErrorReplyIsShownInWords) {
  ASSERT_NO_FATAL_FAILURE(startTool({"--error", "05"}));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.type(" ");
  // The reply "?0105" is the address 01 and the code 05 given to the simulator; the form shows it
  // raw at column 28 and in words from column 40.
  ASSERT_TRUE(tmux.waitForText(17, 40, "Invalid decimal point position"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(17, 5, "Received message")) << s.dump();
  EXPECT_TRUE(s.hasAt(17, 28, "?0105     ")) << s.dump();
  EXPECT_TRUE(blank(s, 18)) << "no response time with an error\n" << s.dump();
}

TEST_F(EndToEnd, ASilentControllerGivesABlinkingNoResponseAndItsLateAnswerIsNoOtherReply) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  sim->pause();
  // Taken before the key goes out, so the time measured holds the tool's whole wait. Typing and
  // screen polling only add to it, hence a lower bound alone, 50 ms under the limit.
  auto sent = steady_clock::now();
  tmux.type(" ");
  EXPECT_TRUE(tmux.waitForText(17, 5, "Sending message   "));
  ASSERT_TRUE(tmux.waitForText(17, 5, "No Response:       "));
  auto waited = std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent);
  EXPECT_GE(waited.count(), 1950) << "the reply limit is 2 s";
  const Cell& c = tmux.lastScreen().cell(17, 5);
  EXPECT_TRUE(c.blink) << tmux.lastScreen().dump();
  // Terminals give light red either as colour 9 or as bold colour 1.
  EXPECT_TRUE(c.foreground == 9 || (c.foreground == 1 && c.bold))
      << "light red, foreground " << c.foreground;
  // It waits for a key, then draws the form afresh; the link stays on-line.
  sim->resume();
  // The held command must be read before the next key; otherwise the late answer might not exist
  // yet when the next exchange clears the queue.
  ASSERT_TRUE(waitForLog(*sim, "rx ^BRWH1", 1));
  tmux.type("z");
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return blank(s, 17); },
                                 "the form drawn afresh"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(24, 66, "  On-Line")) << tmux.lastScreen().dump();
  EXPECT_TRUE(tmux.lastScreen().hasAt(1, 24, "Ambrell Process Calibration Works"));
  // The late answer waits in the receive queue: the next exchange discards it before its send
  // and shows its own reply alone.
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(17, 28, ":01WH7K2T      ")) << tmux.lastScreen().dump();
  // Without --delay the simulator answers at once; a time counted from the first command would be
  // about 2 s or more.
  EXPECT_LT(shownNumber(tmux.lastScreen(), 18, 28), 0.05) << tmux.lastScreen().dump();
}

TEST_F(EndToEnd, ATestStartedOffLineSendsNothingAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  // goOnLine is left out, so even the initialization must be missing from the log at the end.
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(22, 5, "Error: 7K2T is Off-Line"));
  ASSERT_TRUE(tmux.waitForText(17, 5, "No Response:       "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(23, 5, "Press any key to continue"));
  tmux.type("z");
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return blank(s, 22); },
                                 "the form drawn afresh"));
  EXPECT_EQ(fileText(sim->log()).find("rx"), std::string::npos) << fileText(sim->log());
}

}  // namespace
}  // namespace rs422::e2e
