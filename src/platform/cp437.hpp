// How a console byte looks on the user's terminal: the PC code page 437 glyph, or a plain
// ASCII stand-in when the terminal's locale cannot show Unicode. Neither ever yields a
// control character, so no byte the program writes reaches the terminal as a command.
//
//   cp437Glyph       - the Unicode code point of a byte's glyph (0 and 32 are spaces)
//   asciiStandIn     - a printable ASCII character close to that glyph
//   highByteOfGlyph  - the byte 0x80..0xFF whose glyph a typed character is, if any (below
//                      0x80 a typed character is its own byte)
#pragma once

#include <cstdint>
#include <optional>

namespace rs422 {

char32_t cp437Glyph(std::uint8_t byte);
char asciiStandIn(std::uint8_t byte);
std::optional<std::uint8_t> highByteOfGlyph(char32_t character);

}  // namespace rs422
