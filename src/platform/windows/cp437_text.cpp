#include "platform/windows/cp437_text.hpp"

#include "platform/cp437.hpp"

namespace rs422 {

std::optional<std::uint8_t> cp437ByteOf(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (cp437Glyph(static_cast<std::uint8_t>(byte)) == character) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

std::string cp437TextOf(std::wstring_view text, char standIn) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t unit : text) {
    const std::optional<std::uint8_t> byte = cp437ByteOf(static_cast<char32_t>(unit));
    bytes.push_back(byte ? static_cast<char>(*byte) : standIn);
  }
  return bytes;
}

}  // namespace rs422
