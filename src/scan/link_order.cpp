// SPDX-License-Identifier: MIT
#include "scan/link_order.hpp"

#include <array>

namespace rs422 {

std::vector<LinkSetting> scanLinkOrder(const LinkSetting& given) {
  constexpr std::array<const char*, 4> kRates{"9600", "4800", "2400", "1200"};
  constexpr std::array<const char*, 3> kParities{"N", "E", "O"};
  // The protocols are 1 and 2, so 3 minus the given one is the other.
  const std::array<std::int16_t, 2> protocols{given.protocolNumber,
                                              static_cast<std::int16_t>(3 - given.protocolNumber)};
  std::vector<LinkSetting> order{given};
  for (const char* rate : kRates) {
    for (const char* parity : kParities) {
      for (const std::int16_t protocol : protocols) {
        for (const bool blockCheck : {false, true}) {
          LinkSetting setting{rate, parity, protocol, blockCheck};
          // The given setting already stands first, so it is skipped here and no setting is probed
          // twice. From 9600, N, protocol 1, check off, the next is the same with the check on,
          // then protocol 2 with it off.
          if (!(setting == given)) order.push_back(std::move(setting));
        }
      }
    }
  }
  return order;
}

}  // namespace rs422
