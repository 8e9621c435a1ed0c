// SPDX-License-Identifier: MIT
// The PC's code page 437: the glyph of every byte of the console model, and the byte of a
// typed character. The glyphs are never control characters, so no byte that the program
// shows reaches a terminal or a console as a command.
//
//   cp437Glyph   - the Unicode code point of a byte's glyph (0 and 32 are spaces)
//   cp437ByteOf  - the byte of a character: below 0x80 the character itself (control codes
//                  included), above it the byte 0x80..0xFF whose glyph it is; nothing for
//                  any other
#pragma once

#include <cstdint>
#include <optional>

namespace rs422 {

char32_t cp437Glyph(std::uint8_t byte);
std::optional<std::uint8_t> cp437ByteOf(char32_t character);

}  // namespace rs422
