// SPDX-License-Identifier: MIT
#include "log/json_text.hpp"

#include "platform/shown_text.hpp"

namespace rs422 {

namespace {

// Escapes bytes in one pass over the input, each function building its own result. The two JSON
// functions differ in what they let through: jsonString only printable ASCII, jsonText whole UTF-8
// characters too. Both share appendHex with hexBytes, so hex digits are upper case throughout.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte > 126) {
      out += "\\u00";
      appendHex(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string jsonText(std::string_view text) {
  // One malformed sequence sends the whole text to jsonString, so a single text never mixes the
  // two readings.
  if (!isValidUtf8(text)) return jsonString(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += text[at];
    } else if (byte < 32 || byte == 0x7F) {
      out += "\\u00";
      appendHex(out, byte);
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      out += "\\u00";  // a C1 control, U+0080 to U+009F
      appendHex(out, static_cast<unsigned char>(text[++at]));
    } else {
      out += text[at];
    }
  }
  out += '"';
  return out;
}

std::string hexBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    appendHex(out, static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace rs422
