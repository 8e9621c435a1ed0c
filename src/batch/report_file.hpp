// SPDX-License-Identifier: MIT
// The file of the JUnit report: created (emptied) when the run starts, so that a path that
// cannot be written is refused before anything runs and no stale report is left behind;
// written whole and closed at the end.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

class ReportFile {
 public:
  // The file, or nullptr with `error` set to "path: reason".
  static std::unique_ptr<ReportFile> create(const std::string& path, std::string& error);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Writes the text and closes the file; "path: reason" when that fails. Once only.
  std::optional<std::string> write(std::string_view text);

 private:
  ReportFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

  std::FILE* file_;
  std::string path_;
};

}  // namespace rs422
