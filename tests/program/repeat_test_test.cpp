// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "screen/form_tests.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::Program;

// On-line in mode Repeat with `commands` answering every command message.
void repeatOnLine(Program& p, testing::Controller commands) {
  p.keyboard.type("O");
  testing::goOnLine(p, std::move(commands));
  // A failed ASSERT returns from this helper alone; the calling test still goes on.
  ASSERT_EQ(p.session.onLine, 1);
}

TEST(RepeatTest, ThirtyThousandPassesEndByThemselvesWithExactCounts) {
  Program p;
  repeatOnLine(p, testing::answering(":01WH", 0.25));
  // Called directly, not through the space key, so that the test can read the returned tally. No
  // key is queued, so the run ends at its own limit.
  const ExchangeTally counts = runRepeatTest(p.ctx);
  EXPECT_EQ(counts.attempts, 30000U);
  EXPECT_EQ(counts.passes, 30000U);
  EXPECT_EQ(counts.failures, 0U);
  EXPECT_EQ(counts.noReplies, 0U);
  EXPECT_EQ(p.text(18, 10, 12), "PASS        ");
  EXPECT_EQ(p.text(18, 25, 7), " 30000 ");
  EXPECT_EQ(p.text(18, 32, 5), ":01WH");
  EXPECT_EQ(p.trimmedRow(19, 11), "AIL");  // never written
  EXPECT_EQ(p.trimmedRow(20, 11), "O RESPONSE");
  EXPECT_EQ(p.text(21, 25, 7), "0.25000");
  EXPECT_EQ(p.text(23, 5, 20), "Pass Rate : 100.00 %");
  // The 30000 commands and the one initialization before them.
  EXPECT_EQ(p.port.sent.size(), 30001U);
}

TEST(RepeatTest, FailuresAndMissingRepliesAreCountedAndThePassRateFollows) {
  Program p;
  int n = 0;
  repeatOnLine(p, [&n](const std::string&) {
    // Attempts cycle through a good reply, a wrong one and silence, so three attempts give one of
    // each.
    switch (n++ % 3) {
      case 0:
        return std::vector<Arrival>{{0.02, ":01WH"}};
      case 1:
        return std::vector<Arrival>{{0.02, ":01WX"}};
      default:
        return std::vector<Arrival>{};
    }
  });
  p.keyboard.typeAt(p.clock.now() + 0.2, "s");  // seen at the start of the third attempt
  const ExchangeTally counts = runRepeatTest(p.ctx);
  // The stop key does not cut the third attempt short: it still waits for its reply and is
  // counted.
  EXPECT_EQ(counts.attempts, 3U);
  EXPECT_EQ(counts.passes, 1U);
  EXPECT_EQ(counts.failures, 1U);
  EXPECT_EQ(counts.noReplies, 1U);
  EXPECT_EQ(p.text(19, 25, 3), " 1 ");
  EXPECT_EQ(p.text(19, 32, 7), ":01WX  ");
  EXPECT_EQ(p.text(20, 30, 3), " 1 ");
  EXPECT_EQ(p.text(17, 5, 17), "No response      ");
  // One pass in three attempts. The missing reply counts in the divisor; without it the rate would
  // be 50 %.
  EXPECT_EQ(p.text(23, 5, 20), "Pass Rate :  33.33 %");
  EXPECT_TRUE(p.keyboard.empty());
}

TEST(RepeatTest, AKeyTypedAheadStopsAfterOneAttemptAndActsAsNoCommand) {
  Program p;
  repeatOnLine(p, testing::answering(":01WH"));
  p.keyboard.type(" X");
  EXPECT_EQ(p.run(), -1);  // the X stopped the test and did not end the program
  EXPECT_EQ(p.text(18, 25, 3), " 1 ");
  // The initialization and one command: a key that is already waiting does not prevent the first
  // attempt.
  EXPECT_EQ(p.port.sent.size(), 2U);
  EXPECT_TRUE(p.keyboard.empty());
}

TEST(RepeatTest, OffLineEveryAttemptCountsAMissingReplyUntilAKey) {
  Program p;
  p.keyboard.type("O");
  p.run();
  // Due at once, so it ends the run after one attempt; off-line, no reply could do so.
  p.keyboard.typeAt(p.clock.now(), "k");
  const ExchangeTally counts = runRepeatTest(p.ctx);
  EXPECT_EQ(counts.attempts, 1U);
  EXPECT_EQ(counts.noReplies, 1U);
  EXPECT_EQ(p.text(22, 5, 23), "Error: 7K2T is Off-Line");
  EXPECT_EQ(p.text(17, 5, 17), "No response      ");
  EXPECT_EQ(p.text(23, 5, 20), "Pass Rate :   0.00 %");
  EXPECT_TRUE(p.port.sent.empty());
}

TEST(RepeatTest, FailingLinesCarryTheParityNoteAndTheRunResetsTheErrorCount) {
  Program p;
  p.keyboard.type("A");  // parity odd
  p.run();
  repeatOnLine(p, testing::answering(":01WX"));
  // A stale count. The run clears it and then meets one pending error, so 1 is expected below and
  // not 8.
  p.session.ioErrorCount = 7;
  p.port.pendingIoErrors = 1;
  p.keyboard.typeAt(p.clock.now(), "s");
  runRepeatTest(p.ctx);
  EXPECT_EQ(p.session.ioErrorCount, 1);
  // Five characters of reply, two blanks and the first four letters of the parity note.
  EXPECT_EQ(p.text(19, 32, 11), ":01WX  Pari");
}

TEST(RepeatTest, ExpectedDataAndProtocolShapeThePass) {
  Program p;
  p.keyboard.type("P");
  p.run();
  repeatOnLine(p, testing::answering(std::string("01WH7K2T\x06")));
  p.keyboard.type("R");
  // Entered in lower case, yet the reply with 7K2T in capitals has to pass.
  p.keyboard.typeLine("7k2t");
  p.run();
  p.keyboard.typeAt(p.clock.now(), "s");
  const ExchangeTally counts = runRepeatTest(p.ctx);
  EXPECT_EQ(counts.passes, 1U);
}

}  // namespace
}  // namespace rs422
