// SPDX-License-Identifier: MIT
// The link settings a scan tries with --scan-links, in order: the given ones first, then every
// other combination of rate (9600, 4800, 2400, 1200), parity with its data bits (None with 8,
// Even, Odd with 7), protocol (the given one first) and block check (off first), the rate
// changing slowest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rs422 {

struct LinkSetting {
  std::string baudText = "9600";  // as the form holds it
  std::string parityLetter = "N";
  std::int16_t protocolNumber = 1;
  bool blockCheck = false;

  std::string dataBitsText() const { return parityLetter == "N" ? "8" : "7"; }
  bool operator==(const LinkSetting&) const = default;
};

inline constexpr std::size_t kLinkSettingCount = 48;

std::vector<LinkSetting> scanLinkOrder(const LinkSetting& given);

}  // namespace rs422
