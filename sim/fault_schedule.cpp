// SPDX-License-Identifier: MIT
#include "fault_schedule.hpp"

#include <string_view>

namespace rs422 {
namespace {

// Decides how a reply is sent and makes flood bytes. planReply draws its random values first, then
// applies them in order: a drop ends the plan, otherwise one bit may be flipped and the bytes are
// put into one or two timed chunks. Both generators advance with use, so results depend on the
// order of calls.
constexpr std::string_view kFloodAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

FaultSchedule::FaultSchedule(const FaultSettings& settings)
    : settings_(settings), replyRandom_(settings.seed), floodRandom_(settings.seed + 1U) {}

// The generator's raw output is used, not a distribution, whose results differ between
// standard libraries.
bool FaultSchedule::chance(double percent) {
  // The generator gives 0 to 4294967295, so the roll stays below 100: 0 percent never happens and
  // 100 percent always does.
  double roll = static_cast<double>(replyRandom_()) / 4294967296.0 * 100.0;
  return roll < percent;
}

std::uint32_t FaultSchedule::below(std::uint32_t bound) {
  return bound == 0 ? 0 : replyRandom_() % bound;
}

ReplyPlan FaultSchedule::planReply(const std::string& reply) {
  // Every reply draws the same values in the same order, whichever faults are on.
  bool drop = chance(settings_.dropPercent);
  bool garble = chance(settings_.garblePercent);
  std::uint32_t garbleAt = below(static_cast<std::uint32_t>(reply.size()));
  // Bits 0 to 6 only, so the top bit of a byte is never flipped. Bit 0 turns the character 0 into
  // 1.
  std::uint32_t garbleBit = below(7);
  auto jitter = static_cast<int>(below(static_cast<std::uint32_t>(settings_.jitterMs) + 1U));
  bool lateRoll = chance(settings_.latePercent);
  bool late = settings_.lateMs > 0 && lateRoll;

  ReplyPlan plan;
  plan.sent = reply;
  if (drop) {
    plan.dropped = true;
    return plan;
  }
  if (garble && !reply.empty()) {
    plan.sent[garbleAt] = static_cast<char>(plan.sent[garbleAt] ^ (1 << garbleBit));
    plan.garbled = true;
  }
  plan.late = late;
  std::chrono::milliseconds offset(late ? settings_.lateMs : settings_.delayMs + jitter);
  if (settings_.splitMs > 0 && plan.sent.size() > 1) {
    // An odd byte goes to the second half: 9 bytes split into 4 and 5.
    std::size_t half = plan.sent.size() / 2;
    plan.chunks.push_back(ReplyChunk{offset, plan.sent.substr(0, half)});
    plan.chunks.push_back(
        ReplyChunk{offset + std::chrono::milliseconds(settings_.splitMs), plan.sent.substr(half)});
  } else {
    plan.chunks.push_back(ReplyChunk{offset, plan.sent});
  }
  return plan;
}

std::string FaultSchedule::floodBytes(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += kFloodAlphabet[floodRandom_() % kFloodAlphabet.size()];
  return bytes;
}

}  // namespace rs422
