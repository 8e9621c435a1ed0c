// SPDX-License-Identifier: MIT
// The file of the exchange log: opened to append, each line written whole in one write at
// once, so that a run that is killed keeps every line written before, and two runs that
// append to one log keep their lines apart.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

class LogFile {
 public:
  // The file, or nullptr with `error` set to "path: reason" when it cannot be opened.
  static std::unique_ptr<LogFile> open(const std::string& path, std::string& error);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Writes the line and a line end in one write; "path: reason" when that fails or falls
  // short, after which the log is to be written no more.
  std::optional<std::string> writeLine(std::string_view line);

 private:
  LogFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

  std::FILE* file_;
  std::string path_;
};

}  // namespace rs422
