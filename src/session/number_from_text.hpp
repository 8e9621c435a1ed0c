// SPDX-License-Identifier: MIT
// The numeric value that a typed text begins with.
#pragma once

#include <string_view>

namespace rs422 {

// An optional sign, digits with an optional point and an optional E or D exponent; spaces,
// tabs, line feeds and carriage returns are skipped wherever they stand. "&H" reads hex,
// "&O" or "&" octal. Reading stops at the first character that cannot continue the number;
// a text that does not begin with a number gives 0.
float numberFromText(std::string_view text);

}  // namespace rs422
