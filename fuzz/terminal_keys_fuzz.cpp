// SPDX-License-Identifier: MIT
// The terminal's key decoder on any bytes a terminal can send, read in pieces at times that
// let the wait for the rest of a sequence run out or not. The first byte chooses UTF-8 or an
// 8-bit character set, the size of the pieces and the time between them. Every key is a text
// pollKey may return, and nothing waits once all time has passed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/posix/terminal_capabilities.hpp"
#include "platform/posix/terminal_key_decoder.hpp"

namespace {

void check(const std::vector<rs422::DecodedKey>& keys) {
  for (const rs422::DecodedKey& key : keys) {
    FUZZ_CHECK(!(key.refused && key.cursorReport));
    FUZZ_CHECK((key.refused || key.cursorReport) == key.text.empty());
    FUZZ_CHECK(key.text.size() <= 2);
    FUZZ_CHECK(key.text.size() < 2 || key.text[0] == '\0');
    FUZZ_CHECK(key.text.size() != 1 || key.text[0] != '\0');
  }
}

rs422::KeyDecoderSettings settingsFor(bool utf8) {
  // xterm's own sequences, read once: the description does not change from input to input.
  static const std::vector<rs422::TerminalKeySequence> sequences =
      rs422::loadCapabilities("xterm-256color").keys;
  rs422::KeyDecoderSettings settings;
  settings.sequences = sequences;
  settings.utf8 = utf8;
  for (int byte = 0x80; byte <= 0xFF; ++byte) settings.highCharacters[byte - 0x80] = byte;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  rs422::KeyDecoder decoder(settingsFor((choice & 1) != 0));
  const std::size_t piece = 1 + (choice >> 1) % 8;
  const double step = (choice >> 4) * 0.004;  // 0 to 60 ms: across the 25 ms Escape delay
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  double now = 0.0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    check(decoder.expire(now));
    check(decoder.feed(bytes.substr(at, piece), now));
    now += step;
  }
  check(decoder.expire(now + 1.0));
  FUZZ_CHECK(!decoder.deadline().has_value());
  return 0;
}
