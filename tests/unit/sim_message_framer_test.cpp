// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange_log.hpp"
#include "message_framer.hpp"

namespace rs422 {
namespace {

// Checks how MessageFramer cuts a byte stream into messages of two protocols, one marked by ^B and
// ^C, the other by a backslash and CR. Each feed returns events that carry skipped bytes, a
// finished message or both, and whatever is unfinished stays in pending() for the next feed. One
// framer therefore has to see the stream in order, and the tests vary where the pieces are cut,
// since that must not change the result. The parameterized cases cover single messages; the later
// tests cover line feeds, garbage and messages that stop halfway.
struct FramedCase {
  const char* name;
  std::string bytes;
  int protocol;
  MessageKind kind;
  std::string body;
  // The check is the low seven bits of a sum over the message from its first mark. With ^ marks
  // the sum stops before ^C: "^BRWH1" gives 450, and 450 - 3 * 128 = 66, the letter B. With the
  // backslash form it includes CR: "\RWH1CR" gives 531, and 531 - 4 * 128 = 19, hex 13.
  CheckState check;
};

class FramesOneMessage : public testing::TestWithParam<FramedCase> {};

// A message without a check ends in b or in a line feed, by protocol. Both can also be a valid
// check, so a match has to be tried before the plain ending: the case that sums to 98 expects
// matches, not none.
TEST_P(FramesOneMessage, WholeAndByteByByte) {
  const FramedCase& c = GetParam();
  // Each pass has a framer of its own, so nothing held from the first can help the second.
  for (bool byteByByte : {false, true}) {
    MessageFramer framer;
    std::vector<FramerEvent> events;
    if (byteByByte) {
      for (char b : c.bytes) {
        for (FramerEvent& e : framer.feed(std::string(1, b))) events.push_back(std::move(e));
      }
    } else {
      events = framer.feed(c.bytes);
    }
    SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
    // Exactly one event, even byte by byte: a feed that leaves the message unfinished must return
    // none.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].skipped, "");
    ASSERT_TRUE(events[0].message.has_value());
    const FramedMessage& m = *events[0].message;
    EXPECT_EQ(m.protocol, c.protocol);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.body, c.body);
    EXPECT_EQ(m.check, c.check);
    // Nothing may stay behind, including the line feed that follows a check equal to a carriage
    // return.
    EXPECT_EQ(framer.pending(), "");
  }
}

// "^BWSP1+39" sums to 98, the letter b; "\WSP1+0003CR" to 10, a line feed.
INSTANTIATE_TEST_SUITE_P(
    Framings, FramesOneMessage,
    testing::Values(FramedCase{"AsciiInitPlain", "^D^B01^E^Cb", 1, MessageKind::initialization,
                               "01^E", CheckState::none},
                    FramedCase{"AsciiInitChecked", "^D^B01^E^CF", 1, MessageKind::initialization,
                               "01^E", CheckState::matches},
                    FramedCase{"AsciiInitBadCheck", "^D^B01^E^CG", 1, MessageKind::initialization,
                               "01^E", CheckState::mismatch},
                    FramedCase{"AltCInitPlain", "*\\01?CR\n", 2, MessageKind::initialization, "01?",
                               CheckState::none},
                    FramedCase{"AltCInitChecked", "*\\01?CR;", 2, MessageKind::initialization,
                               "01?", CheckState::matches},
                    FramedCase{"AltCInitBadCheck", "*\\01?CR<", 2, MessageKind::initialization,
                               "01?", CheckState::mismatch},
                    FramedCase{"AsciiReadPlain", "^BRWH1^Cb", 1, MessageKind::command, "RWH1",
                               CheckState::none},
                    FramedCase{"AsciiReadChecked", "^BRWH1^CB", 1, MessageKind::command, "RWH1",
                               CheckState::matches},
                    FramedCase{"AltCReadPlain", "\\RWH1CR\n", 2, MessageKind::command, "RWH1",
                               CheckState::none},
                    FramedCase{"AltCReadChecked", "\\RWH1CR\x13", 2, MessageKind::command, "RWH1",
                               CheckState::matches},
                    FramedCase{"AsciiCheckThatIsTheLetterB", "^BWSP1+39^Cb", 1,
                               MessageKind::command, "WSP1+39", CheckState::matches},
                    FramedCase{"AltCCheckThatIsALineFeed", "\\WSP1+0003CR\n", 2,
                               MessageKind::command, "WSP1+0003", CheckState::matches},
                    FramedCase{"AsciiCheckThatIsAReturnWithItsLineFeed", "^BWSP1+700^C\r\n", 1,
                               MessageKind::command, "WSP1+700", CheckState::matches},
                    FramedCase{"AltCCheckThatIsAReturnWithItsLineFeed", "\\WSP1+0006CR\r\n", 2,
                               MessageKind::command, "WSP1+0006", CheckState::matches},
                    FramedCase{"WriteOfANegativeValue", "^BWSP1+-5^Cb", 1, MessageKind::command,
                               "WSP1+-5", CheckState::none}),
    [](const testing::TestParamInfo<FramedCase>& info) { return std::string(info.param.name); });

// Keeps the finished messages in order and passes over events that report only skipped bytes.
std::vector<FramedMessage> messagesOf(const std::vector<FramerEvent>& events) {
  std::vector<FramedMessage> messages;
  for (const FramerEvent& e : events) {
    if (e.message) messages.push_back(*e.message);
  }
  return messages;
}

// Joins the skipped bytes of all events, so the tests using it do not depend on how the framer
// divides them among events.
std::string skippedOf(const std::vector<FramerEvent>& events) {
  std::string skipped;
  for (const FramerEvent& e : events) skipped += e.skipped;
  return skipped;
}

TEST(MessageFramer, LineFeedAfterAReturnCheckIsNotTakenForGarbage) {
  MessageFramer framer;
  // "^BWSP1+700" sums to 653, and 653 - 5 * 128 = 13, so the check is a carriage return. The
  // message is complete at that byte, and the framer has to remember across feeds that a line feed
  // may follow.
  std::vector<FramerEvent> first = framer.feed("^BWSP1+700^C\r");
  ASSERT_EQ(messagesOf(first).size(), 1U);
  // The port's line feed arrives with the next message.
  std::vector<FramerEvent> next = framer.feed("\n^BRSP1^Cb");
  EXPECT_EQ(skippedOf(next), "");
  ASSERT_EQ(messagesOf(next).size(), 1U);
  EXPECT_EQ(messagesOf(next)[0].body, "RSP1");
}

TEST(MessageFramer, DropsOnlyTheOneLineFeedThatFollowsACarriageReturn) {
  struct Case {
    std::vector<std::string> feeds;  // received in these pieces
    std::string pending;             // what the unfinished message holds then
  };
  // The backslash opens a message that no case finishes, so pending() shows exactly which bytes
  // were kept. In the first case the line feed right after the return goes and the other two stay;
  // the second cuts the same bytes into pieces and must end the same. A line feed before a return
  // is kept, and after two returns just the one directly behind the second goes.
  const std::vector<Case> cases{
      {{"\\\r\n\n\n"}, "\\\r\n\n"}, {{"\\\r", "\n\n", "\n"}, "\\\r\n\n"},
      {{"\\\r\n"}, "\\\r"},         {{"\\\r\r\n\n"}, "\\\r\r\n"},
      {{"\\\n\r"}, "\\\n\r"},       {{"^B\r\nRW\n"}, "^B\rRW\n"},
  };
  for (const Case& c : cases) {
    MessageFramer framer;
    std::string all;
    for (const std::string& piece : c.feeds) {
      all += piece;
      EXPECT_TRUE(messagesOf(framer.feed(piece)).empty());
    }
    EXPECT_EQ(framer.pending(), c.pending) << shownBytes(all);
  }
  // After a message whose block check is a carriage return: its line feed goes, a second one is
  // a byte outside any message.
  MessageFramer framer;
  std::vector<FramerEvent> events = framer.feed("^BWSP1+700^C\r\n\n^BRSP1^Cb");
  // The dropped line feed appears nowhere, while the second is reported as skipped.
  ASSERT_EQ(messagesOf(events).size(), 2U);
  EXPECT_EQ(skippedOf(events), "\n");
}

TEST(MessageFramer, ResynchronisesOnGarbage) {
  struct Case {
    std::string bytes;
    std::string skipped;
    std::vector<std::string> bodies;
  };
  // A start mark of either protocol ends an unfinished message of the other as well: in
  // "^D^B0\RWH1CR" the backslash does so, and the five bytes before it are reported. A * opens an
  // initialization only together with a backslash, so the first one in "*Q*\01?" is garbage. In
  // the last case a message grows too long and is given up whole, its ^B included.
  const std::vector<Case> cases{
      {"xyz^BRWH1^Cb", "xyz", {"RWH1"}},
      {"^X^BRWH1^Cb", "^X", {"RWH1"}},
      {"*Q*\\01?CR\n", "*Q", {"01?"}},
      {"\n\r\x06^D^B01^E^Cb", "\n\r\x06", {"01^E"}},
      // A message cut short is dropped when the next start mark comes.
      {"^BRW^BRWH1^Cb", "^BRW", {"RWH1"}},
      {"^D^B0\\RWH1CR\n", "^D^B0", {"RWH1"}},
      {"\\RW*\\01?CR\n", "\\RW", {"01?"}},
      // Two messages back to back, with noise between them.
      {"^BRWH1^Cb--\\RPV1CR\n", "--", {"RWH1", "RPV1"}},
      // A message that never ends is given up.
      {"^BRWH1" + std::string(60, 'x') + "^BRPV1^Cb", "^BRWH1" + std::string(60, 'x'), {"RPV1"}},
  };
  for (const Case& c : cases) {
    MessageFramer framer;
    std::vector<FramerEvent> events = framer.feed(c.bytes);
    std::vector<std::string> bodies;
    for (const FramedMessage& m : messagesOf(events)) bodies.push_back(m.body);
    EXPECT_EQ(skippedOf(events), c.skipped) << c.bytes;
    EXPECT_EQ(bodies, c.bodies) << c.bytes;
    // With pending empty, each byte of the input has ended up either in a message or among the
    // skipped ones.
    EXPECT_EQ(framer.pending(), "") << c.bytes;
  }
}

TEST(MessageFramer, ReportsSkippedBytesBeforeTheMessageTheyPreceded) {
  MessageFramer framer;
  std::vector<FramerEvent> events = framer.feed("ab^BRWH1^Cbcd");
  // Skipped bytes share the event of the message that follows them. The trailing "cd" has no
  // message after it and gets an event of its own.
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].skipped, "ab");
  ASSERT_TRUE(events[0].message.has_value());
  EXPECT_EQ(events[1].skipped, "cd");
  EXPECT_FALSE(events[1].message.has_value());
}

TEST(MessageFramer, HoldsAnUnfinishedMessage) {
  MessageFramer framer;
  // The end mark ^C does not complete a message; one more byte must come, either the check or the
  // plain ending.
  EXPECT_TRUE(messagesOf(framer.feed("^D^B01^E^C")).empty());
  EXPECT_EQ(framer.pending(), "^D^B01^E^C");
  std::vector<FramedMessage> done = messagesOf(framer.feed("b"));
  ASSERT_EQ(done.size(), 1U);
  // The raw bytes span both feeds, which the exchange log needs to show the message as it came.
  EXPECT_EQ(done[0].bytes, "^D^B01^E^Cb");
}

}  // namespace
}  // namespace rs422
