// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Program;

// Both cases of the letter are tried, each on a fresh program. The exit status is 0, unlike the -1
// of a run that merely has no keys left.
TEST(KeyDispatch, XEndsTheProgramOnAClearedYellowOnBlueScreen) {
  for (const char* key : {"X", "x"}) {
    Program p;
    p.keyboard.type(key);
    EXPECT_EQ(p.run(), 0) << key;
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(p.console.rowText(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(p.console.cell(12, 40).background, 1);
    EXPECT_EQ(p.console.foreground(), 14);
    EXPECT_EQ(p.console.background(), 1);
  }
}

TEST(KeyDispatch, XClosesAnOpenPort) {
  Program p;
  // The port has to be answered to stay open; after silence it would be closed before the x
  // arrives.
  p.port.controller = testing::answering(":01");
  p.keyboard.type("7x");
  EXPECT_EQ(p.run(), 0);
  EXPECT_FALSE(p.port.isOpen());
  EXPECT_EQ(p.port.closeCount, 1);
}

TEST(KeyDispatch, LowerCaseActsAsUpperCase) {
  Program p;
  p.keyboard.type("b");
  p.run();
  // The start form stands at 9600, the highest rate, so one step wraps round to 1200.
  EXPECT_EQ(p.session.baudText, "1200");
}

TEST(KeyDispatch, KeysWhoseConditionFailsOrThatMeanNothingOnlyRebuildTheMessages) {
  Program p;
  p.keyboard.type("RV");
  p.keyboard.press(scan::kF1);
  p.keyboard.press(scan::kUp);
  p.keyboard.type("q");
  p.run();
  // An empty queue shows that the keys were taken and ignored, not left waiting.
  EXPECT_TRUE(p.keyboard.empty());
  EXPECT_EQ(p.session.expectedData, "");
  EXPECT_EQ(p.session.dataValueText, "0");
  // The messages were rebuilt after the last key: break them and press a key that means nothing.
  p.session.commandMessage = "stale";
  p.session.initMessage = "stale";
  p.keyboard.press(scan::kDown);
  p.run();
  EXPECT_EQ(p.session.commandMessage, "^BRWH1^Cb");
  EXPECT_EQ(p.session.initMessage, "^D^B01^E^Cb");
  EXPECT_EQ(p.text(16, 24, 20), "      ^BRWH1^Cb     ");
}

TEST(KeyDispatch, AnIdleLoopSleepsUntilTheKeyInsteadOfPolling) {
  Program p;
  p.keyboard.typeAt(p.clock.now() + 5.0, "B");
  p.run();
  EXPECT_EQ(p.session.baudText, "1200");
  // The key is five seconds away, so a loop that polled all that time would go far beyond this
  // bound.
  EXPECT_LE(p.keyboard.polls(), 3);
}

TEST(KeyDispatch, MessagesFollowEverySettingKey) {
  Program p;
  p.keyboard.type("PL");
  p.run();
  // The last byte is the block check, the sum of the characters before it modulo 128: they add up
  // to 531, and 531 - 4 * 128 = 19, which is 13 in hex. In the message below the sum is 443, which
  // leaves 59, the semicolon.
  EXPECT_EQ(p.session.commandMessage, std::string("\\RWH1CR\x13", 8));
  EXPECT_EQ(p.session.initMessage, "*\\01?CR;");
}

}  // namespace
}  // namespace rs422
