// SPDX-License-Identifier: MIT
#include "protocol/block_check.hpp"

namespace rs422 {

// Adds the bytes as unsigned values: "AB" gives 131 % 128 = 3, and an empty text gives one NUL
// character.
std::string computeBlockCheck(std::string_view text) {
  unsigned sum = 0;
  for (unsigned char code : text) sum += code;
  return std::string(1, static_cast<char>(sum % 128));
}

}  // namespace rs422
