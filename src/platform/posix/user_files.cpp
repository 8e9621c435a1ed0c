// SPDX-License-Identifier: MIT
// The user's files on POSIX: a path is the bytes that the system takes as they are.
#include "platform/user_files.hpp"

namespace rs422 {

std::optional<std::filesystem::path> filePath(const std::string& path) {
  return std::filesystem::path(path);
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code trouble;
  std::filesystem::rename(from, to, trouble);
  return trouble;
}

}  // namespace rs422
