// SPDX-License-Identifier: MIT
// Text from outside (a device name, an argument, a config value, TERM, what the system
// reports) shown so that it acts on nothing, wherever it is shown: every control code in it
// becomes "?". The control codes are C0 (below 32), DEL and C1. In a text that is valid
// UTF-8, C1 is the code points U+0080 to U+009F, and every other character stays ("ł" is
// C5 82); in a text that is not, C1 is the bytes 0x80 to 0x9F.
//
//   isValidUtf8 - whether the text is valid UTF-8 (no overlong form, surrogate, or code point
//                beyond U+10FFFF)
//   shownText  - the text with its control codes as "?"
//   shownValue - the same, cut to 80 code points (bytes, when not UTF-8) with "…" after it
//                under a UTF-8 locale and "..." elsewhere: a value echoed in a refusal
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

bool isValidUtf8(std::string_view text);
std::string shownText(std::string_view text);
std::string shownValue(std::string_view text, bool utf8Locale);

}  // namespace rs422
