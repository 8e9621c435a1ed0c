// SPDX-License-Identifier: MIT
#include "log/log_file.hpp"

#include <cerrno>
#include <cstring>

namespace rs422 {

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<LogFile>(new LogFile(file, path));
}

LogFile::~LogFile() {
  std::fclose(file_);
}

std::optional<std::string> LogFile::writeLine(std::string_view line) {
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                       std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (written) return std::nullopt;
  const int error = errno;
  std::clearerr(file_);
  return path_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

}  // namespace rs422
