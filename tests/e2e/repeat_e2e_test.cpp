// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

// Plays the operator in repeat mode through a tmux terminal and checks the counts, last replies
// and pass rate left on the form. A test starts the tool, sets the mode and expected data with
// prepareRepeat, goes on-line, and then normally lets runUntil start and stop the repetition. The
// checks read the last captured screen, so a wait has to come before them. Fatal assertions in a
// helper return only from that helper, which is why the calls are wrapped in
// ASSERT_NO_FATAL_FAILURE.
constexpr int kEnoughAttempts = 30;

// A count as the console writes it (a space, the digits, a space), 0 while not yet written.
int shownCount(const ScreenCapture& s, int row, int column) {
  std::istringstream in(s.text(row, column, 7));
  // Seven blank cells bring the stream to its end before any digit, so the extraction stores
  // nothing and this initial value is returned.
  int value = 0;
  in >> value;
  return value;
}

struct Counts {
  int pass;
  int fail;
  int noReply;
};

// All three counts come from one capture, so their sum is consistent. The no-reply count starts
// five columns further right than the other two.
Counts shownCounts(const ScreenCapture& s) {
  return Counts{shownCount(s, 18, 25), shownCount(s, 19, 25), shownCount(s, 20, 30)};
}

// Mode Repeat, the expected data typed with R, and on-line.
void prepareRepeat(TmuxSession& tmux, const char* expected) {
  tmux.type("o");
  // The new label shows that the form has taken the mode key; "r" is typed only after that.
  ASSERT_TRUE(tmux.waitForText(11, 24, " Received data "));
  tmux.type("r");
  tmux.type(expected);
  tmux.press("Enter");
  // The echoed text confirms that the data was entered before the caller goes on.
  ASSERT_TRUE(tmux.waitForText(12, 29, expected));
}

// Runs the repeated test until `enough` replies are counted, then stops it with `stopKey`.
void runUntil(TmuxSession& tmux, int enough, const char* stopKey) {
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForScreen(
      [enough](const ScreenCapture& s) {
        // Every attempt ends in one of the three counts, so 28 passes, 2 failures and no silent
        // attempt make 30.
        Counts c = shownCounts(s);
        return c.pass + c.fail + c.noReply >= enough;
      },
      "enough attempts", std::chrono::seconds(30)));
  // Attempts may go on until this key is read, so the final counts can exceed `enough`. The pass
  // rate line marks the end of the run.
  tmux.type(stopKey);
  ASSERT_TRUE(tmux.waitForText(23, 5, "Pass Rate : "));
}

std::string passRateText(const Counts& c) {
  int attempts = c.pass + c.fail + c.noReply;
  char text[32];
  std::snprintf(text, sizeof text, "Pass Rate : %6.2f %%",
                100.0 * static_cast<double>(c.pass) / static_cast<double>(attempts));
  return text;
}

TEST_F(EndToEnd, ARepeatedTestAgainstAGoodControllerPassesEveryAttempt) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  ASSERT_NO_FATAL_FAILURE(prepareRepeat(tmux, "7K2T"));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  // "X" stops the test like any key and does not end the program.
  ASSERT_NO_FATAL_FAILURE(runUntil(tmux, kEnoughAttempts, "x"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(23, 5, "Pass Rate : 100.00 %")) << s.dump();
  EXPECT_TRUE(s.hasAt(18, 10, "PASS        ")) << s.dump();
  EXPECT_TRUE(s.hasAt(19, 10, "FAIL        ")) << s.dump();
  EXPECT_TRUE(s.hasAt(20, 10, "NO RESPONSE ")) << s.dump();
  EXPECT_TRUE(s.hasAt(21, 10, "Response Time ")) << s.dump();
  // At least, not exactly: further attempts may finish before the stop key takes effect.
  EXPECT_GE(shownCount(s, 18, 25), kEnoughAttempts) << s.dump();
  EXPECT_TRUE(s.hasAt(18, 32, ":01WH7K2T")) << s.dump();
  // Failure and no-reply counts are never written when nothing fails.
  EXPECT_EQ(s.text(19, 25, 7), std::string(7, ' ')) << s.dump();
  EXPECT_EQ(s.text(20, 30, 7), std::string(7, ' ')) << s.dump();
  EXPECT_TRUE(std::regex_match(s.text(21, 25, 7), std::regex("[0-9]\\.[0-9]{5}"))) << s.dump();
  // Still running, still on-line: the form answers the next key.
  tmux.type("b");
  EXPECT_TRUE(tmux.waitForText(6, 9, "1200"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(24, 66, "  On-Line"));
}

TEST_F(EndToEnd, ARepeatedTestCountsGarbledRepliesAsFailuresInItsPassRate) {
  ASSERT_NO_FATAL_FAILURE(startTool({"--garble", "30", "--seed", "5"}));
  ASSERT_NO_FATAL_FAILURE(prepareRepeat(tmux, "7K2T"));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  ASSERT_NO_FATAL_FAILURE(runUntil(tmux, kEnoughAttempts, "z"));
  const ScreenCapture& s = tmux.lastScreen();
  // The expected rate is worked out from the counts on this same screen, so the test does not
  // depend on how many replies were garbled.
  Counts c = shownCounts(s);
  EXPECT_GT(c.pass, 0) << s.dump();
  EXPECT_GT(c.fail, 0) << s.dump();
  // A garbled reply is still a reply, so it must raise the failure count and leave this one alone.
  EXPECT_EQ(c.noReply, 0) << s.dump();
  EXPECT_TRUE(s.hasAt(23, 5, passRateText(c))) << "wanted " << passRateText(c) << "\n" << s.dump();
  EXPECT_FALSE(s.hasAt(19, 32, ":01WH7K2T")) << "the last failing reply\n" << s.dump();
}

TEST_F(EndToEnd, ARepeatedTestAgainstErrorRepliesFailsEveryAttempt) {
  ASSERT_NO_FATAL_FAILURE(startTool({"--error", "05"}));
  ASSERT_NO_FATAL_FAILURE(prepareRepeat(tmux, "7K2T"));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  // Five attempts are enough here, since each one is expected to end the same way.
  ASSERT_NO_FATAL_FAILURE(runUntil(tmux, 5, "z"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(23, 5, "Pass Rate :   0.00 %")) << s.dump();
  EXPECT_TRUE(s.hasAt(19, 32, "?0105  ")) << s.dump();
  EXPECT_EQ(s.text(18, 25, 7), std::string(7, ' ')) << s.dump();
}

TEST_F(EndToEnd, AKeyTypedAheadStopsTheRepeatedTestAfterOneSilentAttempt) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  ASSERT_NO_FATAL_FAILURE(prepareRepeat(tmux, "7K2T"));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  // Paused only after going on-line, so the link is already up and just the test's own message
  // stays unanswered.
  sim->pause();
  // Both keys are sent together, so the stop key is already waiting during the first attempt.
  // runUntil would send it only after seeing a count.
  tmux.type(" z");
  ASSERT_TRUE(tmux.waitForText(23, 5, "Pass Rate :   0.00 %"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(17, 5, "No response      ")) << s.dump();
  EXPECT_EQ(shownCount(s, 20, 30), 1) << s.dump();
  EXPECT_EQ(s.text(18, 25, 7), std::string(7, ' ')) << s.dump();
  EXPECT_TRUE(s.hasAt(24, 66, "  On-Line")) << "a missing reply keeps the link\n" << s.dump();
}

}  // namespace
}  // namespace rs422::e2e
