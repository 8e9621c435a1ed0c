// SPDX-License-Identifier: MIT
// An exchange log read from its file into the report's builder, a line at a time through a
// fixed buffer, so that memory does not grow with the log.
//
//   readLog - the log at `path`; what stops it is "path:line: reason" (or "path: reason"),
//             and a truncated last line, which a run killed mid-write leaves, is passed over
//             with a warning
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report_builder.hpp"

namespace rs422 {

struct LogReading {
  std::optional<std::string> error;
  std::vector<std::string> warnings;
};

LogReading readLog(const std::string& path, ReportBuilder& builder);

}  // namespace rs422
