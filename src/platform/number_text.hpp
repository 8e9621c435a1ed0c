// SPDX-License-Identifier: MIT
// Number texts of the console: the plain number format and the two picture formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rs422 {

// Sign position (space or "-"), digits, trailing space: " 4 ", "-12 ".
std::string numberText(std::int32_t value);
// The same frame around a real rounded to 7 significant digits: " .0546875 ", " 3.90625E-03 ".
std::string numberText(float value);
// "#.#####" or "###.##": rounded half up, right-aligned, "%" before a value too wide.
std::string pictureText(std::string_view picture, float value);

}  // namespace rs422
