// Text between the system's UTF-16 and the program's single bytes, which are code page 437:
// the same glyphs as the console model shows, whatever code page the console is set to.
//
//   cp437ByteOf  - the byte of a character: below 128 the character itself (control codes
//                  included), above it the byte whose glyph it is; nothing for any other
//   cp437TextOf  - the bytes of a UTF-16 text, `standIn` for a character without a byte
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

std::optional<std::uint8_t> cp437ByteOf(char32_t character);
std::string cp437TextOf(std::wstring_view text, char standIn = '?');

}  // namespace rs422
