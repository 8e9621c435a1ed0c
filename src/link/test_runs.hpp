// SPDX-License-Identifier: MIT
// The single test and the repeated test of the space bar.
#pragma once

#include <cstdint>

#include "session/context.hpp"

namespace rs422 {

inline constexpr std::int16_t kMaxAttempts = 30000;

struct RepeatCounts {
  std::int16_t attemptCount = 0;
  std::int16_t passCount = 0;
  std::int16_t failCount = 0;
  std::int16_t noReplyCount = 0;
};

void runSingleTest(Context& ctx);
// Returns the counts of the run, which stay on the form.
RepeatCounts runRepeatTest(Context& ctx);

}  // namespace rs422
