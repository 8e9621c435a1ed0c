// SPDX-License-Identifier: MIT
#include "link/pass_rate.hpp"

#include <cstdio>

namespace rs422 {

namespace {

// Products of a 64-bit count and a scale of up to 10^8 need more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

// Keeps percentages as whole millionths, so parsing, showing and comparing need no floating point.
// The minimum is parsed once and later compared with the counts by multiplying both sides, which
// avoids the rounding of a division.
constexpr std::uint64_t kMillionthsOfAll = 100'000'000;  // 100 %
constexpr std::size_t kMostDecimals = 6;

bool allDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<PassRateMinimum> parsePassRate(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Three digits at most keep the sum below 10^9, far from overflow. An empty whole part, as in
  // ".5", is refused.
  if (whole.empty() || whole.size() > 3 || !allDigits(whole)) return std::nullopt;
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > kMostDecimals))
    return std::nullopt;
  if (!allDigits(fraction)) return std::nullopt;
  std::uint64_t millionths = 0;
  for (char c : whole) millionths = millionths * 10 + static_cast<std::uint64_t>(c - '0');
  // Missing decimals count as zeros: "99.5" gives 99, then 99500000.
  for (std::size_t i = 0; i < kMostDecimals; ++i) {
    const char digit = i < fraction.size() ? fraction[i] : '0';
    millionths = millionths * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (millionths > kMillionthsOfAll) return std::nullopt;
  // Written again without leading zeros or trailing ones: "099.50" is "99.5".
  std::string shown = std::to_string(millionths / 1'000'000);
  // The added million keeps the leading zeros: for 99.05 the rest is 50000, "1050000" loses its 1,
  // and "050000" is trimmed to "05".
  std::string decimals = std::to_string(1'000'000 + millionths % 1'000'000).substr(1);
  decimals.erase(decimals.find_last_not_of('0') + 1);
  if (!decimals.empty()) shown += "." + decimals;
  return PassRateMinimum{millionths, shown};
}

std::string passRateText(std::uint64_t passes, std::uint64_t attempts) {
  if (attempts == 0) return "0.00";
  // Integer division cuts: 2 of 3 gives 6666, shown as "66.66".
  const auto hundredths = static_cast<std::uint64_t>(Wide(passes) * 10'000 / attempts);
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned long long>(hundredths % 100));
  return text;
}

bool meetsMinimum(std::uint64_t passes, std::uint64_t attempts, const PassRateMinimum& minimum) {
  // Without this, both products would be 0 and an empty run would meet the minimum.
  if (attempts == 0) return false;
  // For 199 of 200 against 99.5, both sides are 19900000000, so the minimum is met.
  return Wide(passes) * kMillionthsOfAll >= Wide(minimum.millionths) * attempts;
}

}  // namespace rs422
