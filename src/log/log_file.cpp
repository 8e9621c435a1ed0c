// SPDX-License-Identifier: MIT
#include "log/log_file.hpp"

#include <cerrno>
#include <cstring>

#include "platform/user_files.hpp"

namespace rs422 {

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::string& error) {
  std::FILE* file = openFile(path, "ab");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Unbuffered: each line goes to the file in the one write that fwrite makes of it, whole,
  // so that a long line is not split and two runs appending to one log cannot interleave.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::unique_ptr<LogFile>(new LogFile(file, path));
}

LogFile::~LogFile() {
  std::fclose(file_);
}

std::optional<std::string> LogFile::writeLine(std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line).push_back('\n');
  errno = 0;
  if (std::fwrite(whole.data(), 1, whole.size(), file_) == whole.size()) return std::nullopt;
  const int error = errno;
  std::clearerr(file_);
  // A short write (the disk filled) leaves the one partial line a log can hold, at its end.
  return path_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

}  // namespace rs422
