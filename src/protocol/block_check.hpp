// SPDX-License-Identifier: MIT
// The block check: the sum of the character codes of a text, modulo 128, as one character.
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string computeBlockCheck(std::string_view text);

}  // namespace rs422
