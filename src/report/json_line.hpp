// SPDX-License-Identifier: MIT
// One line of an exchange log, checked as JSON and cut into its members without building a
// tree: the report needs a few fields of each of a million lines, and nothing more.
//
//   JsonLine::scan    - the whole line must be one JSON object (RFC 8259); on success its
//                       top-level members are kept as views into the line
//   JsonLine::member  - a top-level member by its key
//   memberOf          - a member of an object value (one that scan has checked)
//   textOf            - a string value with its escapes undone; \u00XX gives that one byte,
//                       as the log writes every byte outside printable ASCII
//   integerOf         - a number value that is a whole number in 64 bits
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs422 {

struct JsonValue {
  enum class Kind { string, number, boolean, null, object, array };
  Kind kind = Kind::null;
  std::string_view raw;  // a string without its quotes; an object or array with its brackets
  bool truth = false;    // of a boolean
};

class JsonLine {
 public:
  // False with `error` set to what is wrong and at which column (from 1).
  bool scan(std::string_view line, std::string& error);
  std::optional<JsonValue> member(std::string_view key) const;

 private:
  struct Member {
    std::string_view key;
    JsonValue value;
  };
  std::vector<Member> members_;
};

std::optional<JsonValue> memberOf(const JsonValue& object, std::string_view key);
std::string textOf(const JsonValue& value);
std::optional<std::int64_t> integerOf(const JsonValue& value);

}  // namespace rs422
