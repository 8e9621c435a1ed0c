// SPDX-License-Identifier: MIT
// The files that the user names by path (the log, the CSV file, the reports, the config
// file): a path is UTF-8 inside the program, and each system opens it as it spells names.
// The build takes one system's user_files.cpp (posix/ or windows/) into this layer.
//
//   filePath     - the path as std::filesystem's own; nullopt when the system cannot spell it
//                  (on Windows, a text that is not UTF-8)
//   openFile     - std::fopen of the path; nullptr with errno set when that fails (EILSEQ for
//                  a path that filePath refuses)
//   replaceFile  - renames `from` over `to`, which may exist, in one step
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace rs422 {

std::optional<std::filesystem::path> filePath(const std::string& path);
std::FILE* openFile(const std::filesystem::path& path, const char* mode);
std::FILE* openFile(const std::string& path, const char* mode);
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace rs422
