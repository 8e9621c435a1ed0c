// SPDX-License-Identifier: MIT
#include "platform/windows/cp437_text.hpp"

#include "platform/cp437.hpp"

namespace rs422 {

// Converts unit by unit, so the result has as many bytes as the text has UTF-16 units, two for a
// surrogate pair.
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
