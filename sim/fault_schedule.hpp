// SPDX-License-Identifier: MIT
// Faults on demand: how each reply goes out (delayed, split, late, garbled or not at all) and
// the unsolicited bytes of a flood. Every choice comes from one generator seeded once, so a
// seed gives the same faults for the same sequence of replies.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rs422 {

struct FaultSettings {
  std::uint32_t seed = 1;
  int delayMs = 0;             // every reply waits this long
  int jitterMs = 0;            // plus 0 to this many, uniform
  double dropPercent = 0.0;    // share of replies not sent
  double garblePercent = 0.0;  // share of replies with one bit of one byte flipped
  int splitMs = 0;             // the second half of a reply follows the first after this
  int lateMs = 0;              // a late reply goes this long after its message, in place of
                               // the delay and jitter
  double latePercent = 100.0;  // share of replies that are late when lateMs is set
};

struct ReplyChunk {
  std::chrono::milliseconds offset;  // after the message was received
  std::string bytes;
};

struct ReplyPlan {
  std::vector<ReplyChunk> chunks;  // empty when dropped
  std::string sent;                // the bytes that go out, garbling included
  bool dropped = false;
  bool garbled = false;
  bool late = false;
};

class FaultSchedule {
 public:
  explicit FaultSchedule(const FaultSettings& settings);

  ReplyPlan planReply(const std::string& reply);

  // `count` unsolicited printable bytes (capitals and digits).
  std::string floodBytes(int count);

 private:
  bool chance(double percent);
  std::uint32_t below(std::uint32_t bound);

  FaultSettings settings_;
  std::mt19937 replyRandom_;
  std::mt19937 floodRandom_;  // apart, so that timed floods leave the replies' faults alone
};

}  // namespace rs422
