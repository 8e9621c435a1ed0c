// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_key_decoder.hpp"

#include <algorithm>
#include <utility>

#include "platform/cp437.hpp"

namespace rs422 {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBackspace = '\x08';
constexpr char kRubout = '\x7f';
// Longer parameters than any key sends: the bytes are no key and are dropped.
constexpr std::size_t kLongestParameters = 16;
// How long the rest of a CSI sequence may take once a parameter has come: nobody types
// Escape, "[" and a digit that fast, so the bytes are a terminal's own, a key or a cursor
// report, on a link slow enough to split it (10 bytes take 83 ms at 1200 baud).
constexpr double kParametersDelaySeconds = 0.5;

struct Key {
  enum class Kind { character, named, refused, cursorReport } kind = Kind::character;
  std::uint8_t byte = 0;
  TerminalKey named = TerminalKey::up;
  KeyModifiers modifiers;
};

struct Parsed {
  std::size_t length = 0;  // 0: incomplete, more bytes may come
  std::optional<Key> key;  // nothing: the bytes make no key
};

constexpr Parsed kIncomplete{};

Key character(std::uint8_t byte) {
  return Key{Key::Kind::character, byte, TerminalKey::up, {}};
}

Key named(TerminalKey key, KeyModifiers modifiers = {}) {
  return Key{Key::Kind::named, 0, key, modifiers};
}

Key refused() {
  return Key{Key::Kind::refused, 0, TerminalKey::up, {}};
}

std::optional<Key> withAlt(std::optional<Key> key) {
  if (!key) return std::nullopt;
  if (key->kind == Key::Kind::refused) key = character(0);  // no Alt code of its own
  key->modifiers.alt = true;
  return key;
}

// A character below 0x80 is its own byte; others are the code-page byte of their glyph.
Key typed(char32_t point) {
  if (point == 0) return refused();
  if (const std::optional<std::uint8_t> byte = cp437ByteOf(point)) return character(*byte);
  return refused();
}

// xterm's modifier parameter: 1 plus a bit each for Shift, Alt, Ctrl and Meta (as Alt).
KeyModifiers modifiersOf(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{(bits & 1) != 0, (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

std::vector<int> numbersOf(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 1000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

std::optional<TerminalKey> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return TerminalKey::home;
    case 2:
      return TerminalKey::insert;
    case 3:
      return TerminalKey::deleteKey;
    case 4:
    case 8:
      return TerminalKey::end;
    case 5:
      return TerminalKey::pageUp;
    case 6:
      return TerminalKey::pageDown;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return functionKey(number - 10);
  if (number >= 17 && number <= 21) return functionKey(number - 11);
  if (number == 23 || number == 24) return functionKey(number - 12);
  return std::nullopt;
}

// The final byte of a CSI or SS3 key: cursor and keypad keys, F1 to F4.
std::optional<TerminalKey> letterKey(char final) {
  switch (final) {
    case 'A':
      return TerminalKey::up;
    case 'B':
      return TerminalKey::down;
    case 'C':
      return TerminalKey::right;
    case 'D':
      return TerminalKey::left;
    case 'H':
      return TerminalKey::home;
    case 'F':
      return TerminalKey::end;
    case 'E':
      return TerminalKey::keypadCentre;
    case 'Z':
      return TerminalKey::backTab;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

std::optional<Key> csiKey(std::string_view parameters, char final) {
  // Private parameters (mouse reports, replies to queries) are no key.
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return std::nullopt;
  const std::vector<int> numbers = numbersOf(parameters);
  // The answer to a cursor position request, CSI row;column R. From row 1 it would read as F3
  // with a modifier (CSI 1;m R), so the terminal asks only from other rows.
  if (final == 'R' && numbers.size() == 2 && numbers[0] >= 2) {
    return Key{Key::Kind::cursorReport, 0, TerminalKey::up, {}};
  }
  const KeyModifiers modifiers = modifiersOf(numbers.size() > 1 ? numbers[1] : 1);
  const std::optional<TerminalKey> key = final == '~' ? tildeKey(numbers[0]) : letterKey(final);
  if (!key) return std::nullopt;
  return named(*key, modifiers);
}

// The keypad in application mode: ESC O and a letter for each of its characters.
std::optional<Key> keypadCharacter(char final) {
  constexpr std::string_view kLetters = "jklmnopqrstuvwxyX";
  constexpr std::string_view kCharacters = "*+,-./0123456789=";
  const std::size_t at = kLetters.find(final);
  if (at == std::string_view::npos) return std::nullopt;
  return character(static_cast<std::uint8_t>(kCharacters[at]));
}

bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

bool isParameterByte(char c) {
  return c >= 0x20 && c <= 0x3F;
}

// ESC [ parameters final.
Parsed parseCsi(std::string_view bytes, bool final) {
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() == 3) return final ? Parsed{3, std::nullopt} : kIncomplete;
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') return {4, named(functionKey(letter - 'A' + 1))};
    return {4, std::nullopt};
  }
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (isFinalByte(c)) return {at + 1, csiKey(bytes.substr(2, at - 2), c)};
    // Not a sequence after all: what came so far is dropped and the byte read afresh.
    if (!isParameterByte(c) || at - 2 >= kLongestParameters) return {at, std::nullopt};
  }
  if (!final) return kIncomplete;
  if (bytes.size() == 2) return {2, withAlt(character('['))};
  return {bytes.size(), std::nullopt};
}

// ESC O, an optional modifier, a letter.
Parsed parseSs3(std::string_view bytes, bool final) {
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - 2 < kLongestParameters) {
    ++at;
  }
  if (at == bytes.size()) {
    if (!final) return kIncomplete;
    if (bytes.size() == 2) return {2, withAlt(character('O'))};
    return {bytes.size(), std::nullopt};
  }
  const char c = bytes[at];
  if (!isFinalByte(c)) return {at, std::nullopt};
  const std::string_view digits = bytes.substr(2, at - 2);
  const KeyModifiers modifiers = modifiersOf(digits.empty() ? 1 : numbersOf(digits)[0]);
  if (c == 'M') return {at + 1, named(TerminalKey::enter, modifiers)};
  if (const std::optional<TerminalKey> key = letterKey(c)) {
    return {at + 1, named(*key, modifiers)};
  }
  return {at + 1, keypadCharacter(c)};
}

// Bytes 0x80 and above: UTF-8, or the locale's 8-bit characters.
Parsed parseHigh(std::string_view bytes, bool final, const KeyDecoderSettings& settings) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (!settings.utf8) {
    const char32_t point = settings.highCharacters[lead - 0x80];
    return {1, point != 0 ? typed(point) : refused()};
  }
  std::size_t length = 0;
  char32_t point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return {1, refused()};
  }
  for (std::size_t at = 1; at < length; ++at) {
    if (at == bytes.size()) return final ? Parsed{at, refused()} : kIncomplete;
    const auto next = static_cast<std::uint8_t>(bytes[at]);
    if ((next & 0xC0) != 0x80) return {at, refused()};
    point = (point << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool invalid = overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF;
  return {length, invalid ? refused() : typed(point)};
}

Parsed parseByte(std::uint8_t byte) {
  if (byte == 0) return {1, std::nullopt};  // Ctrl+Space: a zero byte would read as a scan key
  // Terminals send DEL or BS for Backspace; the PC keyboard gives BS.
  if (byte == kRubout || byte == kBackspace) return {1, character(kBackspace)};
  return {1, character(byte)};
}

std::string textOf(const Key& key) {
  switch (key.kind) {
    case Key::Kind::refused:
    case Key::Kind::cursorReport:
      return "";
    case Key::Kind::named:
      return namedKeyText(key.named, key.modifiers);
    case Key::Kind::character:
      break;
  }
  if (key.modifiers.alt) return altKeyText(key.byte);
  return std::string(1, static_cast<char>(key.byte));
}

class Parser {
 public:
  Parser(const KeyDecoderSettings& settings, bool final) : settings_(settings), final_(final) {}

  Parsed parse(std::string_view bytes) const {
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (first == kEscape) return parseEscape(bytes);
    if (first >= 0x80) return parseHigh(bytes, final_, settings_);
    return parseByte(first);
  }

 private:
  Parsed parseEscape(std::string_view bytes) const {
    if (bytes.size() == 1) return final_ ? Parsed{1, character(kEscape)} : kIncomplete;
    if (const std::optional<Parsed> own = ownSequence(bytes)) return *own;
    if (bytes[1] == '[') return parseCsi(bytes, final_);
    if (bytes[1] == 'O') return parseSs3(bytes, final_);
    // Escape and then any other key: that key with Alt.
    const Parsed next = parse(bytes.substr(1));
    if (next.length == 0) return kIncomplete;
    return {next.length + 1, withAlt(next.key)};
  }

  // The longest of the terminal's own sequences that the bytes begin with; incomplete while
  // they may still become a longer one.
  std::optional<Parsed> ownSequence(std::string_view bytes) const {
    const TerminalKeySequence* longest = nullptr;
    bool longerPossible = false;
    for (const TerminalKeySequence& sequence : settings_.sequences) {
      const std::string_view candidate = sequence.bytes;
      if (bytes.starts_with(candidate)) {
        if (longest == nullptr || candidate.size() > longest->bytes.size()) longest = &sequence;
      } else if (candidate.starts_with(bytes)) {
        longerPossible = true;
      }
    }
    if (longerPossible && !final_) return kIncomplete;
    if (longest == nullptr) return std::nullopt;
    return Parsed{longest->bytes.size(), named(longest->key)};
  }

  const KeyDecoderSettings& settings_;
  bool final_;
};

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderSettings settings) : settings_(std::move(settings)) {}

const std::vector<DecodedKey>& KeyDecoder::feed(std::string_view bytes, double now) {
  keys_.clear();
  // A printable ASCII key read alone, the common case, is its own byte.
  if (pending_.empty() && bytes.size() == 1 && bytes[0] >= 0x20 && bytes[0] < kRubout) {
    keys_.push_back(DecodedKey{std::string(1, bytes[0])});
    return keys_;
  }
  if (pending_.empty()) pendingSince_ = now;
  pending_.append(bytes);
  decode(now, false);
  return keys_;
}

const std::vector<DecodedKey>& KeyDecoder::expire(double now) {
  keys_.clear();
  if (!pending_.empty() && now >= *deadline()) decode(now, true);
  return keys_;
}

std::optional<double> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  const bool parameters = pending_.size() >= 3 && pending_[0] == kEscape && pending_[1] == '[' &&
                          ((pending_[2] >= '0' && pending_[2] <= '9') || pending_[2] == ';');
  return pendingSince_ + (parameters
                              ? std::max(settings_.escapeDelaySeconds, kParametersDelaySeconds)
                              : settings_.escapeDelaySeconds);
}

void KeyDecoder::decode(double now, bool final) {
  const Parser parser(settings_, final);
  std::size_t used = 0;
  while (used < pending_.size()) {
    const Parsed parsed = parser.parse(std::string_view(pending_).substr(used));
    if (parsed.length == 0) break;
    used += parsed.length;
    if (!parsed.key) continue;
    if (parsed.key->kind == Key::Kind::refused) {
      keys_.push_back({"", true});
    } else if (parsed.key->kind == Key::Kind::cursorReport) {
      keys_.push_back({"", false, true});
    } else if (std::string text = textOf(*parsed.key); !text.empty()) {
      keys_.push_back({std::move(text), false});
    }
  }
  if (used > 0) {
    pending_.erase(0, used);
    pendingSince_ = now;  // what is left came with the latest bytes
  }
}

}  // namespace rs422
