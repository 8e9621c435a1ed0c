// SPDX-License-Identifier: MIT
#include "platform/shown_text.hpp"

#include <cstddef>

namespace rs422 {

namespace {

constexpr std::size_t kLongestShownValue = 80;  // code points

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t sequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

bool isControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The text shown, at most `most` characters of it (code points in UTF-8, else bytes);
// `cut` tells whether some were left out.
std::string shown(std::string_view text, std::size_t most, bool& cut) {
  std::string out;
  out.reserve(text.size());
  const bool utf8 = isValidUtf8(text);
  std::size_t characters = 0;
  cut = false;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    if (characters == most) {
      cut = true;
      break;
    }
    const auto c = static_cast<unsigned char>(text[at]);
    if (!utf8 || c < 0x80) {
      out += isControlByte(c) || (c >= 0x80 && c <= 0x9F) ? '?' : text[at];
      ++at;
      continue;
    }
    const std::size_t length = sequenceAt(text, at);
    const bool c1 = c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    if (c1) {
      out += '?';
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string shownText(std::string_view text) {
  bool cut = false;
  return shown(text, std::string_view::npos, cut);
}

std::string shownValue(std::string_view text, bool utf8Locale) {
  bool cut = false;
  std::string out = shown(text, kLongestShownValue, cut);
  if (cut) out += utf8Locale ? "\xE2\x80\xA6" : "...";
  return out;
}

}  // namespace rs422
