// SPDX-License-Identifier: MIT
#include "report/json_line.hpp"

#include <charconv>

namespace rs422 {

namespace {

// Deeper nesting than any log line has is refused, so that no line can exhaust the stack.
constexpr int kDeepest = 32;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHex accepts; textOf relies on the checker having tested the digits.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A checking reader of one JSON text; the callback of outerObject sees the members of the
// outermost object only.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  // True only when the text is one object with nothing but white space around it. The callback
  // runs as members are read, so it may have seen some before a later error makes this false.
  template <typename OnMember>
  bool outerObject(OnMember onMember) {
    skipSpace();
    if (!at('{')) return fail("not a JSON object");
    if (!object(0, onMember)) return false;
    skipSpace();
    if (pos_ != text_.size()) return fail("text after the object");
    return true;
  }

  void skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
  }
  // False at the end of the text, so callers need no bounds test of their own.
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool take(char c) {
    if (!at(c)) return false;
    ++pos_;
    return true;
  }
  // Expects pos_ on the opening quote. raw becomes the part between the quotes with its escapes
  // still undecoded; textOf decodes them.
  bool string(std::string_view& raw) {
    ++pos_;  // the opening quote
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      // As unsigned, bytes from 0x80 up pass the control character test below; a signed char would
      // make them negative and refuse them.
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        raw = text_.substr(start, pos_ - start);
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("control character in a string");
      if (c == '\\') {
        ++pos_;
        // A backslash as the last character ends the loop and is reported as a string not closed.
        if (pos_ >= text_.size()) break;
        const char e = text_[pos_];
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (pos_ + i >= text_.size() || !isHex(text_[pos_ + i])) return fail("bad \\u escape");
          }
          // Moves from the u to the last hex digit; the shared step below then passes it.
          pos_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return fail("bad escape in a string");
        }
      }
      ++pos_;
    }
    return fail("string not closed");
  }
  const std::string& error() const { return error_; }
  // Counted from 1, in bytes. After a failure pos_ stays where reading stopped, which makes this
  // the place of the error.
  std::size_t column() const { return pos_ + 1; }

 private:
  bool fail(const char* what) {
    // The first error is kept.
    if (error_.empty()) error_ = what;
    return false;
  }

  // Expects pos_ on the opening brace. Each member is handed on once its value has been read,
  // duplicate keys included.
  template <typename OnMember>
  bool object(int depth, OnMember onMember) {
    const std::size_t start = pos_;
    ++pos_;
    skipSpace();
    if (take('}')) {
      last_ = text_.substr(start, pos_ - start);
      return true;
    }
    for (;;) {
      skipSpace();
      if (!at('"')) return fail("expected a key");
      std::string_view key;
      if (!string(key)) return false;
      skipSpace();
      if (!take(':')) return fail("expected ':'");
      JsonValue member;
      if (!value(depth + 1, member)) return false;
      onMember(key, member);
      skipSpace();
      if (take('}')) break;
      if (!take(',')) return fail("expected ',' or '}'");
    }
    // Set only after the members, since nested objects and arrays have overwritten last_ in the
    // meantime.
    last_ = text_.substr(start, pos_ - start);
    return true;
  }

  // Items are checked and dropped; only the array's whole text is kept, in last_. "[1,]" fails
  // because value() is asked for an item at the bracket.
  bool array(int depth) {
    const std::size_t start = pos_;
    ++pos_;
    skipSpace();
    if (!take(']')) {
      for (;;) {
        JsonValue item;
        if (!value(depth + 1, item)) return false;
        skipSpace();
        if (take(']')) break;
        if (!take(',')) return fail("expected ',' or ']'");
      }
    }
    last_ = text_.substr(start, pos_ - start);
    return true;
  }

  bool number(std::string_view& raw) {
    const std::size_t start = pos_;
    take('-');
    // A leading zero stands alone: of "01" only the "0" is taken, and the caller then fails on the
    // "1" where it expects a separator.
    if (take('0')) {
    } else if (pos_ < text_.size() && isDigit(text_[pos_])) {
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    } else {
      return fail("bad number");
    }
    if (take('.')) {
      if (pos_ >= text_.size() || !isDigit(text_[pos_])) return fail("bad number");
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (pos_ >= text_.size() || !isDigit(text_[pos_])) return fail("bad number");
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    raw = text_.substr(start, pos_ - start);
    return true;
  }

  // substr clips at the end of the text, so a cut-off word simply compares unequal. "truex" passes
  // here and fails at the caller's separator test.
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }

  bool value(int depth, JsonValue& out) {
    // The outermost object has depth 0 and its members depth 1, so a value at depth 32 is still
    // read and one at 33 is refused.
    if (depth > kDeepest) return fail("nested too deeply");
    skipSpace();
    if (pos_ >= text_.size()) return fail("value missing");
    switch (text_[pos_]) {
      case '"':
        out.kind = JsonValue::Kind::string;
        return string(out.raw);
      case '{':
        out.kind = JsonValue::Kind::object;
        // The empty callback keeps nested members from the caller, though they are checked all the
        // same.
        if (!object(depth, [](std::string_view, const JsonValue&) {})) return false;
        out.raw = last_;
        return true;
      case '[':
        out.kind = JsonValue::Kind::array;
        if (!array(depth)) return false;
        out.raw = last_;
        return true;
      case 't':
        out.kind = JsonValue::Kind::boolean;
        out.truth = true;
        return literal("true");
      case 'f':
        out.kind = JsonValue::Kind::boolean;
        out.truth = false;
        return literal("false");
      case 'n':
        out.kind = JsonValue::Kind::null;
        return literal("null");
      // Whatever starts no other kind is tried as a number, so a stray letter is reported as "bad
      // number".
      default:
        out.kind = JsonValue::Kind::number;
        return number(out.raw);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // The source text of the object or array closed last, for value() to pick up at once.
  std::string_view last_;
  std::string error_;
};

}  // namespace

// Stores the outermost members of the line, or none when any part of it is malformed. The raw
// texts are views into the line, whose characters must outlive their use. error is written only on
// failure: {"a":1,} gives "expected a key at column 8".
bool JsonLine::scan(std::string_view line, std::string& error) {
  members_.clear();
  Checker checker(line);
  const bool good = checker.outerObject([&](std::string_view key, const JsonValue& value) {
    members_.push_back({key, value});
  });
  if (!good) {
    // Drops the members that were stored before the error was met.
    members_.clear();
    error = checker.error() + " at column " + std::to_string(checker.column());
  }
  return good;
}

// The first of duplicate keys wins. Keys are compared as written, so one spelled with an escape is
// not found by its decoded form.
std::optional<JsonValue> JsonLine::member(std::string_view key) const {
  for (const Member& m : members_) {
    if (m.key == key) return m.value;
  }
  return std::nullopt;
}

// Reads the object's raw text again with a new checker, which is how nested members are reached.
// The first duplicate wins here too.
std::optional<JsonValue> memberOf(const JsonValue& object, std::string_view key) {
  if (object.kind != JsonValue::Kind::object) return std::nullopt;
  std::optional<JsonValue> found;
  Checker checker(object.raw);
  checker.outerObject([&](std::string_view k, const JsonValue& value) {
    if (!found && k == key) found = value;
  });
  return found;
}

// A value that is not a string gives an empty text, just as an empty string does.
std::string textOf(const JsonValue& value) {
  std::string text;
  if (value.kind != JsonValue::Kind::string) return text;
  const std::string_view raw = value.raw;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      text += raw[i];
      continue;
    }
    const char e = raw[++i];
    switch (e) {
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'u': {
        unsigned code = 0;
        for (std::size_t k = 1; k <= 4 && i + k < raw.size(); ++k) {
          // Each digit shifts the earlier ones up by 16: 0041 gives 4 * 16 + 1 = 65, the letter A.
          code = code * 16 + static_cast<unsigned>(hexValue(raw[i + k]));
        }
        // Skips the four digits; the loop's own step then passes the last one.
        i += 4;
        if (code < 0x100) {
          text += static_cast<char>(code);
        } else {
          text += '?';  // the log writes no code point above one byte
        }
        break;
      }
      // A quote, backslash or slash stands for itself.
      default:
        text += e;
    }
  }
  return text;
}

std::optional<std::int64_t> integerOf(const JsonValue& value) {
  if (value.kind != JsonValue::Kind::number) return std::nullopt;
  std::int64_t number = 0;
  const char* end = value.raw.data() + value.raw.size();
  const auto [next, trouble] = std::from_chars(value.raw.data(), end, number);
  // The whole text must be used up: "12" gives 12, while "1.5" and "1e3" stop early and give
  // nothing, as does a number beyond 64 bits.
  if (trouble != std::errc() || next != end) return std::nullopt;
  return number;
}

}  // namespace rs422
