// SPDX-License-Identifier: MIT
// Bytes as a text safe to print: every byte below 32 or above 126 as <hh>, the way the
// simulator's log writes them, so that no control code acts on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string shownBytes(std::string_view bytes);

}  // namespace rs422
