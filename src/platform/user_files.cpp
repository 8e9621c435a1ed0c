// SPDX-License-Identifier: MIT
#include "platform/user_files.hpp"

#include <cerrno>

namespace rs422 {

std::FILE* openFile(const std::string& path, const char* mode) {
  const std::optional<std::filesystem::path> at = filePath(path);
  if (!at) {
    // No fopen has run to set errno, so it is set here for the caller.
    errno = EILSEQ;
    return nullptr;
  }
  return openFile(*at, mode);
}

}  // namespace rs422
