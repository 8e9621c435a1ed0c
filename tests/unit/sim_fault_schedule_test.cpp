// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fault_schedule.hpp"

namespace rs422 {
namespace {

using std::chrono::milliseconds;

// Checks what FaultSchedule makes of a reply: whether it is dropped or garbled, when it goes out
// and in how many chunks. Most tests build FaultSettings, let plans() run one schedule over many
// copies of this reply, and then compare outlines, flags or counts. The schedule draws from its
// seed, so a series can be repeated exactly by starting a new schedule with the same settings. The
// length of nine bytes matters: the split test relies on an odd length, and the garbling test
// expects each of the nine places to be hit.
const std::string kReply = ":01WH7K2T";

// One schedule plans the whole series, so each reply takes up the draws where the previous one
// stopped. Every call builds a new schedule and so starts again from the seed.
std::vector<ReplyPlan> plans(const FaultSettings& settings, int count) {
  FaultSchedule schedule(settings);
  std::vector<ReplyPlan> result;
  for (int i = 0; i < count; ++i) result.push_back(schedule.planReply(kReply));
  return result;
}

// Puts a plan into one comparable string: D if dropped, L if late, then each chunk as offset,
// colon, bytes and semicolon. In "10::01W;" the first colon ends the offset and the second belongs
// to the reply.
std::string outline(const ReplyPlan& plan) {
  std::string text = plan.dropped ? "D" : "";
  if (plan.late) text += "L";
  for (const ReplyChunk& chunk : plan.chunks) {
    text += std::to_string(chunk.offset.count()) + ":" + chunk.bytes + ";";
  }
  return text;
}

// Shares of 20 percent leave room in a long series for replies with and without each fault, so a
// comparison of two series covers mixtures as well.
FaultSettings everyFault(std::uint32_t seed) {
  FaultSettings s;
  s.seed = seed;
  s.delayMs = 20;
  s.jitterMs = 30;
  s.dropPercent = 20;
  s.garblePercent = 20;
  s.lateMs = 2500;
  s.latePercent = 20;
  s.splitMs = 40;
  return s;
}

TEST(FaultSchedule, NoFaultsSendsTheReplyAtOnceWhole) {
  for (const ReplyPlan& plan : plans(FaultSettings{}, 50)) {
    EXPECT_EQ(outline(plan), "0:" + kReply + ";");
    EXPECT_EQ(plan.sent, kReply);
  }
}

TEST(FaultSchedule, SameSeedRepeatsTheFaultsAndAnotherSeedDoesNot) {
  std::vector<std::string> first, again, other;
  for (const ReplyPlan& p : plans(everyFault(7), 200)) first.push_back(outline(p) + p.sent);
  for (const ReplyPlan& p : plans(everyFault(7), 200)) again.push_back(outline(p) + p.sent);
  for (const ReplyPlan& p : plans(everyFault(8), 200)) other.push_back(outline(p) + p.sent);
  EXPECT_EQ(first, again);
  // One differing entry among the 200 is enough; single replies may well come out the same under
  // both seeds.
  EXPECT_NE(first, other);
}

TEST(FaultSchedule, SharesComeOutNearTheirPercentages) {
  FaultSettings s;
  s.seed = 3;
  s.dropPercent = 30;
  s.garblePercent = 10;
  int dropped = 0;
  int garbled = 0;
  for (const ReplyPlan& plan : plans(s, 10000)) {
    dropped += plan.dropped ? 1 : 0;
    garbled += plan.garbled ? 1 : 0;
  }
  // The expected count is 30 % of 10000. The spread of such a count is about 46, so 200 allows
  // over four times that; the fixed seed makes the result the same on every run.
  EXPECT_NEAR(dropped, 3000, 200);
  EXPECT_NEAR(garbled, 700, 100);  // 10 % of the 70 % that are sent
}

TEST(FaultSchedule, NoneAndAllAreExact) {
  // At 0 and 100 percent there is no tolerance: a single wrong draw among 200 fails, which guards
  // the comparison at both ends of the range.
  FaultSettings all;
  all.dropPercent = 100;
  for (const ReplyPlan& plan : plans(all, 200)) {
    EXPECT_TRUE(plan.dropped);
    EXPECT_TRUE(plan.chunks.empty());
  }
  FaultSettings none;
  none.garblePercent = 0;
  none.dropPercent = 0;
  for (const ReplyPlan& plan : plans(none, 200)) {
    EXPECT_FALSE(plan.dropped);
    EXPECT_FALSE(plan.garbled);
  }
}

TEST(FaultSchedule, GarblingFlipsOneLowBitOfOneByte) {
  FaultSettings s;
  s.garblePercent = 100;
  // Collects the index of every byte hit. With nine places and 300 replies an even choice hits
  // each about 33 times, so a place left out points to a wrong range in the draw.
  std::set<std::size_t> places;
  for (const ReplyPlan& plan : plans(s, 300)) {
    ASSERT_TRUE(plan.garbled);
    ASSERT_EQ(plan.sent.size(), kReply.size());
    int differing = 0;
    for (std::size_t i = 0; i < kReply.size(); ++i) {
      // XOR leaves just the bits that differ. The mask removes the copies of the sign bit that
      // appear when a negative char is widened to int.
      int flipped = (plan.sent[i] ^ kReply[i]) & 0xFF;
      if (flipped == 0) continue;
      ++differing;
      places.insert(i);
      // A number with a single bit set shares no bit with the number below it: 4 & 3 is 0, whereas
      // 6 & 5 is 4.
      EXPECT_EQ(flipped & (flipped - 1), 0) << "one bit";
      EXPECT_LT(flipped, 0x80) << "stays within 7 bits";
    }
    EXPECT_EQ(differing, 1);
    EXPECT_EQ(plan.chunks.at(0).bytes, plan.sent);
  }
  EXPECT_EQ(places.size(), kReply.size()) << "every byte can be hit";
}

TEST(FaultSchedule, DelayAndJitterStayInTheirRange) {
  FaultSettings s;
  s.delayMs = 100;
  s.jitterMs = 50;
  // The range includes both ends, 100 to 100 + 50, which makes 51 possible delays and about ten
  // draws for each among 500 replies.
  std::set<long> offsets;
  for (const ReplyPlan& plan : plans(s, 500)) {
    long ms = plan.chunks.at(0).offset.count();
    EXPECT_GE(ms, 100);
    EXPECT_LE(ms, 150);
    offsets.insert(ms);
  }
  EXPECT_TRUE(offsets.count(100) == 1 && offsets.count(150) == 1) << "both ends reached";
}

TEST(FaultSchedule, SplitSendsTwoHalvesWithTheGap) {
  FaultSettings s;
  s.delayMs = 10;
  s.splitMs = 300;
  ReplyPlan plan = plans(s, 1).at(0);
  // Nine bytes are cut after 9 / 2 = 4, so the second half is the longer one. Its offset counts
  // from the same start as the first: 10 + 300 = 310.
  EXPECT_EQ(outline(plan), "10::01W;310:H7K2T;");
  FaultSchedule one(s);
  // Half of one byte rounds down to none, so a split would leave an empty first chunk.
  EXPECT_EQ(outline(one.planReply("?")), "10:?;") << "a single byte is not split";
}

TEST(FaultSchedule, LateRepliesReplaceTheDelayForTheirShare) {
  FaultSettings s;
  s.delayMs = 5;
  s.lateMs = 2500;
  s.latePercent = 25;
  int late = 0;
  for (const ReplyPlan& plan : plans(s, 2000)) {
    long ms = plan.chunks.at(0).offset.count();
    // The late time stands in for the delay and is not added to it; 2505 would fail here.
    EXPECT_EQ(ms, plan.late ? 2500 : 5);
    late += plan.late ? 1 : 0;
  }
  EXPECT_NEAR(late, 500, 80);
}

// Which replies are dropped depends on the seed only, not on the other faults switched on.
TEST(FaultSchedule, OtherFaultsDoNotShiftTheDrops) {
  FaultSettings dropsOnly;
  dropsOnly.seed = 11;
  dropsOnly.dropPercent = 40;
  FaultSettings more = everyFault(11);
  // everyFault sets a drop share of 20, so it is raised to match: the same draw gives the same
  // verdict only against the same share.
  more.dropPercent = 40;
  std::vector<ReplyPlan> a = plans(dropsOnly, 300);
  std::vector<ReplyPlan> b = plans(more, 300);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].dropped, b[i].dropped) << i;
}

TEST(FaultSchedule, FloodIsPrintableRepeatableAndLeavesRepliesAlone) {
  FaultSchedule first(everyFault(5));
  FaultSchedule second(everyFault(5));
  std::string flood = first.floodBytes(500);
  ASSERT_EQ(flood.size(), 500U);
  for (char c : flood) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << c;
  EXPECT_EQ(second.floodBytes(500), flood);
  // This schedule never produces flood bytes, while the first has already produced 500. Equal
  // outlines show that the flood takes nothing from the draws that plan replies, so flooding can
  // be switched on without changing a seed's faults.
  FaultSchedule unflooded(everyFault(5));
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(outline(first.planReply(kReply)), outline(unflooded.planReply(kReply))) << i;
  }
}

}  // namespace
}  // namespace rs422
