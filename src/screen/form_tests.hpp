// SPDX-License-Identifier: MIT
// The single test and the repeated test of the space bar, on the form's test rows.
#pragma once

#include <cstdint>
#include <functional>

#include "link/exchange_tally.hpp"
#include "session/context.hpp"

namespace rs422 {

inline constexpr std::int16_t kMaxAttempts = 30000;

// `keyDrawing`: what the key drew before the test, which the command goes ahead of with the
// test's own first rows (see exchangeCommand).
void runSingleTest(Context& ctx, const std::function<void()>& keyDrawing = {});
// Returns the tally of the run, whose counts stay on the form.
ExchangeTally runRepeatTest(Context& ctx);

}  // namespace rs422
