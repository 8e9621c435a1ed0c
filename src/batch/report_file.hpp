// SPDX-License-Identifier: MIT
// A report file written whole or not at all (the JUnit report, and any report a front end
// adds). Made when the run starts, so that a path that cannot be written is refused before
// anything runs; written once at the end.
//
// A regular file, a path that does not exist yet, or a symlink to a regular file: the text
// goes to a temporary file in the target's folder, which takes the target's mode and is then
// renamed over the target, so that a reader sees the old report or the new one, never a
// part. A pipe or a device is opened at once and written directly.
#pragma once

#include <cstdio>
#include <filesystem>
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
  std::optional<std::string> replaceTarget();

  std::FILE* file_;
  std::string path_;
  std::filesystem::path temporary_;             // empty when written directly
  std::filesystem::path target_;                // what the temporary file replaces
  std::optional<std::filesystem::perms> mode_;  // the target's, when it existed
};

}  // namespace rs422
