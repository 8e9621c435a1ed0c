// SPDX-License-Identifier: MIT
// Bytes as JSON texts. A JSON string holds the bytes as code points of the same value:
// every byte below 32 or above 126 as \u00XX, the quote and the backslash escaped, so a
// line is valid JSON and plain ASCII whatever bytes it carries.
//
//   jsonString  - the bytes as a quoted JSON string: the controller's bytes, beside their hex
//   jsonText    - a text from outside (a device path, a reason, a file name): when it is
//                 valid UTF-8, as its characters, with only the control codes (C0, DEL, C1)
//                 escaped; else as jsonString
//   hexBytes    - the bytes as upper-case hex pairs between spaces: "5E 42 52"
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string jsonString(std::string_view bytes);
std::string jsonText(std::string_view text);
std::string hexBytes(std::string_view bytes);

}  // namespace rs422
