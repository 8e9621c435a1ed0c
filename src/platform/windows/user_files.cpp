// SPDX-License-Identifier: MIT
// The user's files on Windows: a UTF-8 path is widened and opened by its UTF-16 name, since
// the narrow calls would read it in the ANSI code page.
#include "platform/user_files.hpp"

#include <windows.h>

#include <cerrno>
#include <string_view>

#include "platform/windows/wide_text.hpp"

namespace rs422 {

std::optional<std::filesystem::path> filePath(const std::string& path) {
  const std::optional<std::wstring> wide = widened(path);
  if (!wide) return std::nullopt;
  return std::filesystem::path(*wide);
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
  const std::optional<std::wstring> wideMode = widened(mode);
  if (!wideMode) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(path.c_str(), wideMode->c_str());
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return {static_cast<int>(GetLastError()), std::system_category()};
}

}  // namespace rs422
