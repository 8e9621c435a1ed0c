// SPDX-License-Identifier: MIT
// A strict JSON reader for the tests: a line of a log or a printed summary parsed into
// values to look at. A \uXXXX escape below 256 reads as the one byte of that value, so the
// bytes that a log wrote come back as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs422::testing {

// A member of an object: its name and its value. Declared ahead of JsonValue, which holds a
// vector of them (a vector may take an incomplete type; a std::pair may not).
struct JsonMember;

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  bool has(std::string_view key) const;
  // The member named `key`; a null value when there is none.
  const JsonValue& operator[](std::string_view key) const;
  bool isNull() const { return kind == Kind::null; }
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// The value of the whole text, or nothing with `error` set to what is wrong and where.
std::optional<JsonValue> parseJson(std::string_view text, std::string* error = nullptr);

}  // namespace rs422::testing
