// SPDX-License-Identifier: MIT
#include "batch/report_file.hpp"

#include <cerrno>
#include <cstring>

namespace rs422 {

std::unique_ptr<ReportFile> ReportFile::create(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<ReportFile>(new ReportFile(file, path));
}

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> ReportFile::write(std::string_view text) {
  if (file_ == nullptr) return path_ + ": written already";
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  const int writeError = errno;
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (written && closed) return std::nullopt;
  const int error = !written ? writeError : closeError;
  return path_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

}  // namespace rs422
