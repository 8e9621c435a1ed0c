// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "exchange_log.hpp"

namespace rs422 {
namespace {

// Pins the wording of the simulator's log: shownBytes renders raw bytes, exchangeLine describes
// one message with what became of its reply, and summaryLine prints the totals that countExchange
// adds up. The two helpers supply a fixed request and a plan free of faults, so the expected lines
// differ only through the Answer and ReplyPlan passed in. Expected texts are compared whole, so a
// change of wording or punctuation fails here.
FramedMessage readMessage() {
  FramedMessage m;
  m.bytes = "\\RWH1CR\n";
  return m;
}

ReplyPlan sentAtOnce(const std::string& bytes) {
  ReplyPlan plan;
  plan.sent = bytes;
  plan.chunks.push_back(ReplyChunk{std::chrono::milliseconds(0), bytes});
  return plan;
}

TEST(ExchangeLog, ShowsControlBytesInBrackets) {
  // The marks ^B and ^C are two printable characters each, not control codes, so they pass
  // unchanged.
  EXPECT_EQ(shownBytes(std::string("^BRWH1^Cb")), "^BRWH1^Cb");
  // Space and ~ are the lowest and highest bytes shown as they are; 7F and C3 lie above them and
  // are bracketed like the codes below space.
  EXPECT_EQ(shownBytes(std::string("01WH\x06\r\n\x7F\xC3 ~", 11)), "01WH<06><0D><0A><7F><C3> ~");
}

TEST(ExchangeLog, LinesForEachOutcome) {
  Answer good{false, "01WH7K2T\x06", "", ""};
  EXPECT_EQ(exchangeLine("T", readMessage(), good, sentAtOnce(good.reply)),
            "T rx \\RWH1CR<0A> -> tx 01WH7K2T<06>");

  Answer silent{true, "", "", "other address 02"};
  EXPECT_EQ(exchangeLine("T", readMessage(), silent, ReplyPlan{}),
            "T rx \\RWH1CR<0A> -> silent (other address 02)");

  Answer error{false, "0115\x15", "15", "block check"};
  EXPECT_EQ(exchangeLine("T", readMessage(), error, sentAtOnce(error.reply)),
            "T rx \\RWH1CR<0A> -> tx 0115<15> (error 15 block check)");

  // This plan gets no bytes to send, so the text after "dropped" has to come from the answer's
  // reply.
  ReplyPlan dropped;
  dropped.dropped = true;
  EXPECT_EQ(exchangeLine("T", readMessage(), good, dropped),
            "T rx \\RWH1CR<0A> -> dropped 01WH7K2T<06>");

  ReplyPlan faulty;
  faulty.sent = "01WI7K2T\x06";
  faulty.garbled = true;
  faulty.late = true;
  // Both offsets count from the same start, so the line reports 2500 ms of waiting and a gap of
  // 2550 - 2500 = 50 ms.
  faulty.chunks = {ReplyChunk{std::chrono::milliseconds(2500), "01WI"},
                   ReplyChunk{std::chrono::milliseconds(2550), "7K2T\x06"}};
  EXPECT_EQ(exchangeLine("T", readMessage(), good, faulty),
            "T rx \\RWH1CR<0A> -> tx 01WI7K2T<06> (garbled from 01WH7K2T<06>, late, after 2500 "
            "ms, split, 50 ms gap)");
}

TEST(ExchangeLog, CountsAndSummary) {
  SimCounters c;
  Answer good{false, ":01", "", ""};
  Answer error{false, "?0115", "15", ""};
  Answer silent{true, "", "", ""};
  ReplyPlan garbled = sentAtOnce(":00");
  garbled.garbled = true;
  ReplyPlan dropped;
  dropped.dropped = true;
  // The garbled reply counts both as a reply and as garbled, giving 2 replies. The error reply
  // counts as an error and as dropped, but not as a reply, since nothing was sent.
  countExchange(c, good, sentAtOnce(":01"));
  countExchange(c, good, garbled);
  countExchange(c, error, dropped);
  countExchange(c, silent, ReplyPlan{});
  c.skippedBytes = 3;
  EXPECT_EQ(summaryLine(c),
            "summary: 4 messages, 2 replies, 1 errors, 1 silent, 1 dropped, 1 garbled, 0 late, "
            "3 bytes skipped, 0 flood bytes");
}

}  // namespace
}  // namespace rs422
