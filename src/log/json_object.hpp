// SPDX-License-Identifier: MIT
// One JSON object built member by member, in the order given: the line of the exchange log.
// Texts go through jsonText (UTF-8 kept), bytes through jsonString (\u00XX), so anything
// makes valid JSON; numbers that are not finite are written as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rs422 {

class JsonObject {
 public:
  JsonObject& text(std::string_view key, std::string_view text);
  // The controller's bytes: every byte below 32 or above 126 as \u00XX.
  JsonObject& bytes(std::string_view key, std::string_view bytes);
  JsonObject& integer(std::string_view key, std::int64_t value);
  // A real written with `decimals` digits after the point.
  JsonObject& real(std::string_view key, double value, int decimals);
  // A number already written in decimals ("93.33"); anything else goes in as a text.
  JsonObject& decimal(std::string_view key, std::string_view digits);
  JsonObject& boolean(std::string_view key, bool value);
  JsonObject& null(std::string_view key);
  JsonObject& object(std::string_view key, const JsonObject& value);
  // An array of objects.
  JsonObject& objects(std::string_view key, const std::vector<JsonObject>& values);

  // The object as one line, without a line end.
  std::string line() const { return "{" + members_ + "}"; }

 private:
  JsonObject& member(std::string_view key, std::string_view json);

  std::string members_;
};

}  // namespace rs422
