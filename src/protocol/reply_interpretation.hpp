// SPDX-License-Identifier: MIT
// Error replies: the marker and code at the places of each protocol, and the code in words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rs422 {

// The characters at the error code's place of a reply that carries the error marker of the
// protocol; empty when it carries none.
std::string replyErrorCodeOf(std::int16_t protocolNumber, std::string_view reply);

// The words of a two-character error code; empty for "09" and for codes not in the table.
std::string_view replyErrorWords(std::string_view code);

}  // namespace rs422
