// SPDX-License-Identifier: MIT
// One line of a plain-text summary: the label padded with spaces to column 20 (at least one
// space after it), then the value and a line feed.
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string summaryLine(std::string_view label, std::string_view value);

}  // namespace rs422
