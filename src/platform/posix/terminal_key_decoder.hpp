// SPDX-License-Identifier: MIT
// The keyboard's bytes as key texts: bytes and the time they were read go in, keys come out.
//
//   KeyDecoderSettings  - the terminal's own key sequences, its character set, the Escape delay
//   DecodedKey          - a key text as pollKey returns it, a typed character that the code
//                         page lacks (refused: the terminal rings the bell for it), or the
//                         terminal's answer to a cursor position request (no key)
//   KeyDecoder          - feed: the keys that bytes read at a time complete; expire: the keys
//                         of bytes whose wait for the rest of a sequence has run out; deadline:
//                         when that wait runs out
//
// Besides the terminal's own sequences it reads the common ECMA-48 forms (CSI and SS3, with
// xterm's modifier parameter), and takes the terminal's cursor position reports out of the
// keys whenever they come. An Escape followed at once by another key is that key with Alt;
// an Escape with nothing after it for the delay is the Escape key. Once a CSI sequence has a
// parameter, the rest may take up to 0.5 s: a slow link may split a key or a report. Typed
// characters are UTF-8, or the locale's 8-bit set, and become the code-page byte of their glyph.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal_keys.hpp"

namespace rs422 {

struct KeyDecoderSettings {
  std::vector<TerminalKeySequence> sequences;  // tried before the common forms
  bool utf8 = true;
  // Without UTF-8: the characters of bytes 0x80..0xFF in the locale's set, 0 for none.
  std::array<char32_t, 128> highCharacters{};
  double escapeDelaySeconds = 0.025;
};

struct DecodedKey {
  std::string text;           // "" only when refused or a cursor report
  bool refused = false;       // a character the code page lacks
  bool cursorReport = false;  // CSI row;column R from a row below the first
  bool operator==(const DecodedKey&) const = default;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderSettings settings);

  // `now` in seconds on any clock that does not step. The keys stay valid until the next
  // feed or expire: their vector is kept, so that a key read allocates nothing.
  const std::vector<DecodedKey>& feed(std::string_view bytes, double now);
  const std::vector<DecodedKey>& expire(double now);
  std::optional<double> deadline() const;

 private:
  void decode(double now, bool final);

  KeyDecoderSettings settings_;
  std::vector<DecodedKey> keys_;
  std::string pending_;  // the start of a sequence or character not yet complete
  double pendingSince_ = 0.0;
};

}  // namespace rs422
