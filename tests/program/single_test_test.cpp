// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/number_text.hpp"
#include "session/session_messages.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::Program;

void onLineWith(Program& p, testing::Controller commands) {
  testing::goOnLine(p, std::move(commands));
  ASSERT_EQ(p.session.onLine, 1);
}

TEST(SingleTest, AGoodReplyIsShownWithItsResponseTime) {
  Program p;
  onLineWith(p, testing::answering(":01WH7K2T", 0.0546875));
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.port.sent.back(), "^BRWH1^Cb");
  EXPECT_EQ(p.text(17, 5, 16), "Received message");
  EXPECT_EQ(p.text(17, 28, 15), ":01WH7K2T      ");
  EXPECT_EQ(p.text(18, 5, 14), "Response time ");
  EXPECT_EQ(p.text(18, 28, 10), " .0546875 ");
  EXPECT_NEAR(p.session.responseSeconds, 0.0546875F, 0.001F);
  EXPECT_EQ(p.console.cell(17, 5).foreground, 14);
  EXPECT_EQ(p.console.cell(17, 5).background, 1);
  EXPECT_EQ(p.session.onLine, 1);
}

TEST(SingleTest, AnErrorReplyIsShownInWordsWithoutResponseTime) {
  Program p;
  onLineWith(p, testing::answering("?0105"));
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.text(17, 28, 5), "?0105");
  EXPECT_EQ(p.trimmedRow(17, 40), "Invalid decimal point position");
  EXPECT_EQ(p.trimmedRow(18), "");
}

TEST(SingleTest, AReplyInTwoPiecesIsReadWholeWhenItsSecondPieceComesInTheSettlingTime) {
  Program p;
  onLineWith(p, [](const std::string&) {
    return std::vector<Arrival>{{0.2, ":01W"}, {0.25, "H7K2T"}};
  });
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.session.replyText, ":01WH7K2T");
  EXPECT_NEAR(p.session.responseSeconds, 0.2F, 0.01F);
}

TEST(SingleTest, ALateReplyIsNeverTakenForTheNextExchangesReply) {
  for (const double late : {2.5, 3.5}) {  // in the grace, and after it
    Program p;
    int n = 0;
    onLineWith(p, [&n, late](const std::string&) {
      return std::vector<Arrival>{{++n == 1 ? late : 0.2, ":01WH7K2T"}};
    });
    p.keyboard.type(" ");
    p.keyboard.whenIdle([&] {
      EXPECT_EQ(p.session.replyReceived, 0.0F);  // no reply: waiting for a key
      p.keyboard.typeAt(p.clock.now() + 1.0, " ");
      p.keyboard.typeAt(p.clock.now() + 1.0, " ");
    });
    p.run();
    // The next exchange waits for its own reply: the late one was discarded before its send.
    EXPECT_EQ(p.session.replyReceived, -1.0F) << late;
    EXPECT_NEAR(p.session.responseSeconds, 0.2F, 0.01F) << late;
    EXPECT_EQ(p.session.replyText, ":01WH7K2T") << late;
  }
}

TEST(SingleTest, NoReplyBlinksUntilAKeyAndThenTheFormIsDrawnAfresh) {
  Program p;
  onLineWith(p, testing::silent());
  p.keyboard.type(" ");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.text(17, 5, 19), "No Response:       ");
    const Cell& cell = p.console.cell(17, 5);
    EXPECT_EQ(cell.foreground, 12);
    EXPECT_TRUE(cell.blink);
    EXPECT_EQ(cell.background, 1);
    EXPECT_EQ(p.session.onLine, 1);
    EXPECT_TRUE(p.port.isOpen());
    p.keyboard.type("B");  // consumed by the wait: no baud change
  });
  p.run();
  EXPECT_EQ(p.session.baudText, "9600");
  EXPECT_EQ(p.trimmedRow(17), "");
  EXPECT_EQ(p.text(1, 24, 7), "Ambrell");
}

TEST(SingleTest, OffLineItWritesTheErrorAndSendsNothing) {
  Program p;
  p.session.replyReceived = -1.0F;
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.text(22, 5, 23), "Error: 7K2T is Off-Line");
  EXPECT_EQ(p.text(23, 5, 25), "Press any key to continue");
  EXPECT_EQ(p.console.cell(22, 5).foreground, 14);
  EXPECT_EQ(p.session.replyReceived, 0.0F);
  EXPECT_TRUE(p.port.sent.empty());
  EXPECT_EQ(p.text(17, 5, 12), "No Response:");
}

TEST(SingleTest, TheMessageSentIsTheOneBuiltFromTheSettingsOfTheMoment) {
  Program p;
  onLineWith(p, testing::answering(":01SP100"));
  p.keyboard.type("C ");
  p.run();
  EXPECT_EQ(p.port.sent.back(), "^BWSP1+0^Cb");
}

// The space bar sends the command stored after the keys before it, without building it again:
// after every kind of key, the message on the wire is the one the settings of the moment frame.
TEST(SingleTest, AfterEveryKindOfKeyTheSpaceBarSendsTheCommandOfTheSettings) {
  const char* const typed[] = {"",       "C",    "M",     "MMMM",    "L",       "P",
                               "PL",     "A",    "B",     "OO",      "q",       "CV12\r",
                               "CV99\r", "D7\r", "D99\r", "LCV-5\r", "LPMD42\r"};
  for (const char* keys : typed) {
    SCOPED_TRACE(keys);
    Program p;
    onLineWith(p, testing::answering(":01SP100"));
    p.keyboard.type(std::string(keys) + " ");
    p.run();
    ASSERT_EQ(p.session.onLine, 1);
    ASSERT_FALSE(p.port.sent.empty());
    SessionState rebuilt = p.session;
    storeCommandMessage(rebuilt);
    EXPECT_EQ(p.port.sent.back(), rebuilt.commandMessage);
  }
}

TEST(SingleTest, TwoIoErrorsInOneExchangeAreReportedAndTheExchangeGoesOn) {
  Program p;
  onLineWith(p, testing::answering(":01WH7K2T"));
  p.port.pendingIoErrors = 2;
  p.session.parityLetter = "E";
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.session.ioErrorCount, 2);
  EXPECT_EQ(p.text(25, 3, 19), "Device I/O error   ");
  EXPECT_EQ(p.text(25, 22, 3), " 9 ");  // nine bytes waiting, then the empty replyText
  EXPECT_EQ(p.text(25, 25, 3), " 2 ");
  EXPECT_EQ(p.session.parityNote, "Parity");
  EXPECT_EQ(p.session.replyText, ":01WH7K2T");
  EXPECT_EQ(p.session.replyReceived, -1.0F);
  EXPECT_EQ(p.session.errorNumber, 57);
}

// The command leaves before the test draws its first rows; a failure on the way out is still
// shown over the form as the test had drawn it: the fields, the test rows and "Sending message".
TEST(SingleTest, AFailureAtTheSendIsShownOverTheRowsTheTestDrewFirst) {
  Program p;
  onLineWith(p, testing::answering(":01WH7K2T"));
  p.keyboard.type(" ");
  p.run();
  p.console.moveCursor(16, 24);
  p.console.writeText(std::string(20, '#'));  // to be drawn again by the test's key
  p.console.moveCursor(18, 5);
  p.console.writeText("left by the last test");
  p.port.sendFailure = Failure::deviceTimeout;
  p.keyboard.type(" ");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.text(16, 5, 19), "Transmit message : ");
    EXPECT_EQ(p.text(16, 24, 20).find('#'), std::string::npos) << p.trimmedRow(16);
    EXPECT_NE(p.trimmedRow(16).find(p.session.commandMessage), std::string::npos);
    EXPECT_EQ(p.text(17, 5, 15), "Sending message");
    EXPECT_EQ(p.trimmedRow(18), "");
    EXPECT_EQ(p.text(24, 3, 14), "Device Timeout");
    p.keyboard.type("k");
  });
  p.run();
  EXPECT_EQ(p.port.sent.size(), 2U) << "the initialization and the first test's command";
}

// What one test shows is what it measured: nothing of an earlier test reads into its figures,
// and the on-line status beside the test rows stays. The tests follow each other on one form.
TEST(TestRows, EachTestStartsOnBlankRowsBesideTheOnLineStatus) {
  Program p;
  int n = 0;
  // A fast first reply, whose time shows in exponent form, then a slower one with a shorter text.
  onLineWith(p, [&n](const std::string&) {
    return std::vector<Arrival>{{n++ == 0 ? 0.00390625 : 0.0546875, ":01WH7K2T"}};
  });
  p.keyboard.type(" ");
  p.keyboard.whenIdle([&] {
    ASSERT_NE(p.trimmedRow(18, 28).find('E'), std::string::npos) << p.trimmedRow(18, 28);
    p.keyboard.type(" ");
  });
  p.keyboard.whenIdle([&] {
    std::string shown = numberText(p.session.responseSeconds);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(p.trimmedRow(18, 28), shown) << "no figure of the earlier test after it";
    p.keyboard.type("O s");  // the "s" waits at the first attempt and stops the test after it
  });
  p.keyboard.whenIdle([&] {
    // The repeated test's labels and lines stand on blank rows.
    EXPECT_EQ(p.text(18, 5, 5), "     ") << p.trimmedRow(18);
    EXPECT_EQ(p.trimmedRow(17, 5), "Received message");
    p.keyboard.type("O ");
  });
  p.run();
  // A single test after the repeated one: no count or pass rate is left beside its reply.
  EXPECT_EQ(p.text(18, 5, 14), "Response time ");
  for (int row = 19; row <= 23; ++row) {
    EXPECT_EQ(p.console.textAt(row, 5, 56), std::string(56, ' ')) << "row " << row;
  }
  EXPECT_EQ(p.text(23, 64, 13), " 7K2T Status ");
  EXPECT_EQ(p.text(24, 66, 9), "  On-Line");
}

}  // namespace
}  // namespace rs422
