// SPDX-License-Identifier: MIT
// The addresses a scan probes, from a list of numbers and ranges: "1-10,42".
//
//   parseAddressList - the addresses in the order written, each once, all from 1 to 99; or
//                      the reason the list is refused
//   addressText      - an address as the messages carry it: two digits, "07"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rs422 {

inline constexpr int kLowestAddress = 1;
inline constexpr int kHighestAddress = 99;

struct AddressList {
  std::vector<int> addresses;
  std::string error;  // empty when the list is good: "5-2: a range runs upwards"
};

AddressList parseAddressList(std::string_view text);

std::string addressText(int address);

}  // namespace rs422
