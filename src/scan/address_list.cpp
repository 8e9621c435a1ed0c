// SPDX-License-Identifier: MIT
#include "scan/address_list.hpp"

#include <array>
#include <optional>

namespace rs422 {
namespace {

// Digits only, 1 to 99.
std::optional<int> addressOf(std::string_view text) {
  // At most two digits keep the value at 99 or below, so the sum cannot overflow: "07" gives 7,
  // "007" is refused.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Two digits can still spell 0, as "0" or "00", which is no address.
  if (value < kLowestAddress || value > kHighestAddress) return std::nullopt;
  return value;
}

}  // namespace

// Splits at commas and reads each item as a number or a range; the first bad item refuses the
// whole list.
AddressList parseAddressList(std::string_view text) {
  AddressList list;
  std::array<bool, kHighestAddress + 1> listed{};
  const auto refuse = [&list](std::string_view item, std::string_view why) {
    // The addresses taken before the bad item go too, so an error never comes with half a list.
    list.addresses.clear();
    list.error = std::string(item) + (item.empty() ? "" : ": ") + std::string(why);
    return list;
  };
  if (text.empty()) return refuse("", "no address");
  // `<=` lets a trailing comma count: "5," has size 2, the second round starts at 2, finds an
  // empty item and refuses the list.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(from, comma - from);
    from = comma + 1;
    if (item.empty()) return refuse("", "an empty item in the list");
    const std::size_t dash = item.find('-');
    const std::optional<int> low = addressOf(item.substr(0, dash));
    // A single number is a range of one: without a dash the first part is the whole item, and high
    // is low. In "1-2-3" the part after the first dash is "2-3", which is refused.
    const std::optional<int> high =
        dash == std::string_view::npos ? low : addressOf(item.substr(dash + 1));
    if (!low || !high) return refuse(item, "not an address from 1 to 99 or a range of them");
    if (*low > *high) return refuse(item, "a range runs upwards");
    for (int address = *low; address <= *high; ++address) {
      // Overlaps keep the place of their first mention: "3-5,4,1" gives 3, 4, 5, 1.
      if (listed[static_cast<std::size_t>(address)]) continue;
      listed[static_cast<std::size_t>(address)] = true;
      list.addresses.push_back(address);
    }
  }
  return list;
}

// Holds for 0 to 99 only, as each digit is made by arithmetic: 7 gives '0' and '7'.
std::string addressText(int address) {
  return std::string{static_cast<char>('0' + address / 10), static_cast<char>('0' + address % 10)};
}

}  // namespace rs422
