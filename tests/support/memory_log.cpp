// SPDX-License-Identifier: MIT
#include "support/memory_log.hpp"

#include <gtest/gtest.h>

namespace rs422::testing {

std::vector<JsonValue> MemoryLog::records() const {
  std::vector<JsonValue> values;
  for (const std::string& line : lines) {
    std::string error;
    std::optional<JsonValue> value = parseJson(line, &error);
    EXPECT_TRUE(value) << error << "\n" << line;
    // A line that does not parse still adds a null value, so the record at index i is the one of
    // line i.
    values.push_back(value.value_or(JsonValue{}));
  }
  return values;
}

std::vector<JsonValue> MemoryLog::records(std::string_view event) const {
  std::vector<JsonValue> found;
  for (JsonValue& record : records()) {
    // A record without an event reads as null with an empty text, so it matches no named event.
    if (record["event"].text == event) found.push_back(std::move(record));
  }
  return found;
}

}  // namespace rs422::testing
