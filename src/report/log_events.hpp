// SPDX-License-Identifier: MIT
// The lines of an exchange log turned into the report's events, one line at a time.
//
//   parseLogTime  - "2026-12-22T18:20:19.123456+01:00", as the log writes its times
//   LogEvents     - checks each line (JSON, an event of this tool's log with the fields its
//                   kind has) and hands it to the builder; the first line of a log must be
//                   rs422test's start line. A line of an unknown kind is passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.hpp"
#include "report/json_line.hpp"
#include "report/report_builder.hpp"

namespace rs422 {

std::optional<LocalTime> parseLogTime(std::string_view text);

class LogEvents {
 public:
  LogEvents(ReportBuilder& builder, std::string source);

  // What is wrong with the line, or nothing when it was taken.
  std::optional<std::string> line(std::string_view text);
  // Whether the line is JSON at all: a truncated last line is not.
  bool isJson(std::string_view text);
  std::uint64_t unknownLines() const { return unknown_; }

 private:
  std::optional<std::string> event(std::string_view kind, const LocalTime& time);

  ReportBuilder& builder_;
  std::string source_;
  JsonLine json_;
  bool first_ = true;
  std::uint64_t unknown_ = 0;
};

}  // namespace rs422
