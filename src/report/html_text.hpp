// SPDX-License-Identifier: MIT
// Text for an HTML page. Everything that comes from a log goes through htmlBytes.
//
//   htmlEscaped  - the text with & < > " ' as character references, for element content
//                  and quoted attribute values alike
//   htmlBytes    - bytes from a log: every byte outside printable ASCII as <hh>, the way the
//                  batch summary shows them, then escaped
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string htmlEscaped(std::string_view text);
std::string htmlBytes(std::string_view bytes);

}  // namespace rs422
