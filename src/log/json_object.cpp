// SPDX-License-Identifier: MIT
#include "log/json_object.hpp"

#include <charconv>
#include <cmath>

#include "log/json_text.hpp"

namespace rs422 {

// Builds a JSON object member by member in one string. The typed methods format their value and
// pass it to member(), which adds the comma, the quoted key and the colon and returns the object
// for chaining. It inserts the value as it stands, so that must already be valid JSON, and a
// repeated key is not noticed.
JsonObject& JsonObject::member(std::string_view key, std::string_view json) {
  if (!members_.empty()) members_ += ',';
  members_ += jsonString(key);
  members_ += ':';
  members_ += json;
  return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view text) {
  return member(key, jsonText(text));
}

JsonObject& JsonObject::bytes(std::string_view key, std::string_view bytes) {
  return member(key, jsonString(bytes));
}

JsonObject& JsonObject::integer(std::string_view key, std::int64_t value) {
  return member(key, std::to_string(value));
}

JsonObject& JsonObject::real(std::string_view key, double value, int decimals) {
  // JSON has no form for infinity or NaN.
  if (!std::isfinite(value)) return null(key);
  // to_chars, unlike printf, never writes a decimal comma whatever the locale.
  char text[400];
  // The largest double takes 311 characters with sign and point, so 400 leaves room for 89
  // decimals. No terminator is written; written.ptr marks the end.
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return member(key, std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

// Keeps the digits as given, so "75.00" stays 75.00 as a number. Text such as ".5", "05.0" or an
// empty string is not a JSON number and is written quoted.
JsonObject& JsonObject::decimal(std::string_view key, std::string_view digits) {
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  // The "0" merely lets a whole number such as "100" pass the check; it is not written.
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : digits.substr(point + 1);
  const auto allDigits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const bool leadingZero = whole.size() > 1 && whole.front() == '0';  // not JSON
  if (!allDigits(whole) || !allDigits(fraction) || leadingZero) return text(key, digits);
  return member(key, digits);
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) {
  return member(key, value ? "true" : "false");
}

JsonObject& JsonObject::null(std::string_view key) {
  return member(key, "null");
}

JsonObject& JsonObject::object(std::string_view key, const JsonObject& value) {
  return member(key, value.line());
}

JsonObject& JsonObject::objects(std::string_view key, const std::vector<JsonObject>& values) {
  std::string array = "[";
  for (const JsonObject& value : values) {
    // A size above 1 means that an element follows the bracket already; an empty vector gives
    // "[]".
    if (array.size() > 1) array += ',';
    array += value.line();
  }
  return member(key, array + "]");
}

}  // namespace rs422
