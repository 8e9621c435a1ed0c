// SPDX-License-Identifier: MIT
// An exchange log kept in memory, for a run whose records a test reads: every line as the
// log wrote it, and the records parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "log/json_lines_log.hpp"
#include "support/json_reader.hpp"

namespace rs422::testing {

struct MemoryLog {
  std::vector<std::string> lines;
  JsonLinesLog log{[this](std::string_view line) -> std::optional<std::string> {
                     lines.emplace_back(line);
                     return std::nullopt;
                   },
                   [] { return LocalTime{}; }};

  MemoryLog() = default;
  MemoryLog(const MemoryLog&) = delete;  // the log writes to this one's lines
  MemoryLog& operator=(const MemoryLog&) = delete;

  // Every line parsed, in order; a line that is not JSON fails the test.
  std::vector<JsonValue> records() const;
  // The records of one event, in order.
  std::vector<JsonValue> records(std::string_view event) const;
};

}  // namespace rs422::testing
