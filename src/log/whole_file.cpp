// SPDX-License-Identifier: MIT
#include "log/whole_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace rs422 {

std::unique_ptr<WholeFile> WholeFile::create(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen((path + ".part").c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<WholeFile>(new WholeFile(file, path));
}

WholeFile::~WholeFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  std::remove(partPath().c_str());
}

std::optional<std::string> WholeFile::write(std::string_view text) {
  if (file_ == nullptr) return path_ + ": already finished";
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) == text.size()) return std::nullopt;
  failed_ = true;
  const int error = errno;
  return path_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

std::optional<std::string> WholeFile::finish() {
  if (file_ == nullptr) return path_ + ": already finished";
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !flushed || !closed) {
    std::remove(partPath().c_str());
    return path_ + ": " + (flushError != 0 ? std::strerror(flushError) : "not written whole");
  }
  std::error_code trouble;
  std::filesystem::rename(partPath(), path_, trouble);
  if (trouble) {
    std::remove(partPath().c_str());
    return path_ + ": " + trouble.message();
  }
  return std::nullopt;
}

}  // namespace rs422
