// SPDX-License-Identifier: MIT
#include "support/json_reader.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

namespace rs422::testing {

namespace {

// Recursive-descent JSON parser over a text it does not own, which must outlive it. A single
// offset moves forward through the text; each parse step starts at that offset and leaves it just
// past what it consumed. A failure returns nothing up through every level, and the message
// recorded where it arose is kept. A reader serves one document, since offset, depth and error are
// not reset.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    std::optional<JsonValue> value = parseValue();
    skipSpace();
    // A complete value followed by anything but white space is refused, so "1 2" fails at offset
    // 2.
    if (value && at_ != text_.size()) return fail("text after the value");
    return value;
  }
  const std::string& error() const { return error_; }

 private:
  std::nullopt_t fail(std::string what) {
    // Only the first message is kept. The offset is where reading stood, which can be just past
    // the offending byte.
    if (error_.empty()) error_ = what + " at offset " + std::to_string(at_);
    return std::nullopt;
  }
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Skips white space even when the character does not match, so a failed take may still move the
  // offset.
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Compares at the current offset without skipping space; on a mismatch the offset stays put, so
  // that another word can be tried.
  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> parseValue() {
    // Bounds the recursion, and with it the stack used by hostile nesting: values may sit 64 deep,
    // scalars included. The count is not lowered on this failure, which ends the whole parse
    // anyway.
    if (++depth_ > 64) return fail("nesting too deep");
    skipSpace();
    std::optional<JsonValue> value = parseAny();
    --depth_;
    return value;
  }

  std::optional<JsonValue> parseAny() {
    if (at_ >= text_.size()) return fail("end of text");
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') return parseObject();
    if (c == '[') return parseArray();
    if (c == '"') {
      std::optional<std::string> text = parseString();
      if (!text) return std::nullopt;
      value.kind = JsonValue::Kind::string;
      value.text = std::move(*text);
      return value;
    }
    // Relies on a default-constructed JsonValue standing for null.
    if (takeWord("null")) return value;
    if (takeWord("true") || takeWord("false")) {
      value.kind = JsonValue::Kind::boolean;
      // The offset is already past the word, so the four bytes before it are "true" or, for the
      // other word, "alse".
      value.boolean = text_.substr(at_ - 4, 4) == "true";
      return value;
    }
    return parseNumber();
  }

  // Checks the JSON grammar by hand before converting, since from_chars alone would accept forms
  // such as "01". Any character that starts no other value also ends up here and is reported as
  // "not a value".
  std::optional<JsonValue> parseNumber() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ == digits) return fail("not a value");
    // "0" and "-0.5" pass; "01" has two digits starting with 0 and fails.
    if (text_[digits] == '0' && at_ - digits > 1) return fail("a number with a leading zero");
    if (at_ < text_.size() && text_[at_] == '.') {
      const std::size_t fraction = ++at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == fraction) return fail("no digits after the point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const std::size_t exponent = at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == exponent) return fail("no digits in the exponent");
    }
    JsonValue value;
    value.kind = JsonValue::Kind::number;
    std::from_chars(text_.data() + start, text_.data() + at_, value.number);
    return value;
  }

  // Reads exactly four hex digits and moves past them only on success. The end pointer must be
  // checked as well: for "12G4" from_chars succeeds but stops after two digits.
  std::optional<unsigned> hexQuad() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
    at_ += 4;
    return value;
  }

  // Writes the lead byte and any middle bytes by size, then the last continuation byte, common to
  // all lengths. There is no one-byte form, so codes below 0x80 must not be passed in.
  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
  }

  // Entered with the offset just past the backslash. It reports failure only as false; parseString
  // turns that into the error message.
  bool parseEscape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::optional<unsigned> code = hexQuad();
    if (!code) return false;
    if (*code < 0x100) {
      out += static_cast<char>(*code);
      return true;
    }
    // A high surrogate must be followed at once by an escaped low one. D83D and DE00 give 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    if (*code >= 0xD800 && *code < 0xDC00) {
      if (!takeWord("\\u")) return false;
      std::optional<unsigned> low = hexQuad();
      if (!low || *low < 0xDC00 || *low >= 0xE000) return false;
      appendUtf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
      return true;
    }
    // A low surrogate with no high one before it stands for no character.
    if (*code >= 0xDC00 && *code < 0xE000) return false;
    appendUtf8(out, *code);
    return true;
  }

  std::optional<std::string> parseString() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control byte in a string");
      if (c != '\\') {
        out += c;
      } else if (!parseEscape(out)) {
        return fail("a bad escape");
      }
    }
    return fail("an unterminated string");
  }

  std::optional<JsonValue> parseArray() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::array;
    if (take(']')) return value;
    // After a comma another item is required, so "[1,]" fails when parseValue meets the bracket.
    do {
      std::optional<JsonValue> item = parseValue();
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    } while (take(','));
    if (!take(']')) return fail("no ] after an item");
    return value;
  }

  std::optional<JsonValue> parseObject() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::object;
    if (take('}')) return value;
    do {
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return fail("no name of a member");
      std::optional<std::string> name = parseString();
      if (!name) return std::nullopt;
      if (!take(':')) return fail("no : after a name");
      std::optional<JsonValue> member = parseValue();
      if (!member) return std::nullopt;
      // Repeated names are all kept, in the order of the text; lookups by key find the first.
      value.members.push_back({std::move(*name), std::move(*member)});
    } while (take(','));
    if (!take('}')) return fail("no } after a member");
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

bool JsonValue::has(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return true;
  }
  return false;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
  // Shared by all failed lookups, so the returned reference stays valid and chained lookups
  // through absent members end in null. Use has() to tell an absent member from one that is null.
  static const JsonValue kNull;
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  return kNull;
}

// `error` may be null and is written only on failure; after a success it keeps its old content.
std::optional<JsonValue> parseJson(std::string_view text, std::string* error) {
  Reader reader(text);
  std::optional<JsonValue> value = reader.document();
  if (!value && error != nullptr) *error = reader.error();
  return value;
}

}  // namespace rs422::testing
