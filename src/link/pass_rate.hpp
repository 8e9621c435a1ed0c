// SPDX-License-Identifier: MIT
// The pass rate of a run, exact from its counts, and the minimum it must reach.
//
//   PassRateMinimum  - a minimum in millionths of a percent, with its text
//   parsePassRate    - "0" to "100" with up to six decimals; nothing for anything else. The
//                      text is the number written plainly: "99.5" for "099.50"
//   passRateText     - passes / attempts in percent to two decimals, cut and never rounded
//                      up, so that "100.00" means that every attempt passed
//   meetsMinimum     - whether passes / attempts x 100 is at least the minimum, compared
//                      exactly; never with no attempt
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

struct PassRateMinimum {
  std::uint64_t millionths = 100'000'000;  // of a percent: 100 %
  std::string text = "100";                // a plain decimal number: no leading or trailing zeros
};

std::optional<PassRateMinimum> parsePassRate(std::string_view text);
std::string passRateText(std::uint64_t passes, std::uint64_t attempts);
bool meetsMinimum(std::uint64_t passes, std::uint64_t attempts, const PassRateMinimum& minimum);

}  // namespace rs422
