// SPDX-License-Identifier: MIT
// The log's escaping of received bytes: every input gives a valid JSON string, plain ASCII,
// that decodes to code points of the same values as the bytes; and hex pairs of each byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "log/json_text.hpp"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Upper-case hex digits only, as hexBytes writes them.
int upperHexValue(char c) {
  return (c >= 'a' && c <= 'f') ? -1 : hexValue(c);
}

// The code points of a JSON string literal, each below 256, as bytes; nothing when the
// literal is not valid JSON, not plain ASCII, or holds a code point above 255.
std::optional<std::string> decodedJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  const std::string_view body = json.substr(1, json.size() - 2);
  std::string bytes;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c < 0x20 || c > 0x7E || c == '"') return std::nullopt;
    if (c != '\\') {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (++i == body.size()) return std::nullopt;
    const char escaped = body[i];
    static constexpr std::string_view kShort = "\"\\/bfnrt";
    static constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    if (const std::size_t at = kShort.find(escaped); at != std::string_view::npos) {
      bytes.push_back(kMeant[at]);
      continue;
    }
    if (escaped != 'u' || i + 4 >= body.size()) return std::nullopt;
    int value = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
      const int digit = hexValue(body[i + k]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    if (value > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
    i += 4;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> decoded = decodedJsonString(rs422::jsonString(bytes));
  FUZZ_CHECK(decoded.has_value());
  FUZZ_CHECK(*decoded == bytes);

  const std::string hex = rs422::hexBytes(bytes);
  FUZZ_CHECK(hex.size() == (size == 0 ? 0 : 3 * size - 1));
  for (std::size_t i = 0; i < size; ++i) {
    const int high = upperHexValue(hex[3 * i]);
    const int low = upperHexValue(hex[3 * i + 1]);
    FUZZ_CHECK(high >= 0 && low >= 0 && high * 16 + low == data[i]);
    FUZZ_CHECK(i + 1 == size || hex[3 * i + 2] == ' ');
  }
  return 0;
}
