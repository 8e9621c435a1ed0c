// SPDX-License-Identifier: MIT
#include "app/file_uses.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/user_files.hpp"

namespace rs422 {

namespace {

namespace fs = std::filesystem;

struct NamedFile {
  std::string option;  // "--log"
  std::string path;
};

// The path with every symlink along it followed, where they lead to files yet to be made too.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path at = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) break;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  const fs::path whole = fs::weakly_canonical(at, ec);
  return ec ? at.lexically_normal() : whole;
}

// Whether two paths name one file: its device and inode (on Windows its volume serial and file
// ID) when both exist (the C++ library compares those of regular files and folders only: for a
// device, the path it resolves to), else the same path once symlinks and dots are resolved (a
// file that is yet to be made). A path that the system cannot spell is only itself.
bool sameFile(const std::string& pathA, const std::string& pathB) {
  const std::optional<fs::path> a = filePath(pathA);
  const std::optional<fs::path> b = filePath(pathB);
  if (!a || !b) return pathA == pathB;
  std::error_code ec;
  if (fs::exists(*a, ec) && fs::exists(*b, ec)) {
    const bool same = fs::equivalent(*a, *b, ec);
    if (!ec) return same;
  }
  return resolved(*a) == resolved(*b);
}

}  // namespace

std::string fileUseRefusal(const CommandLine& commandLine,
                           const std::array<std::string, 4>& devices) {
  std::vector<NamedFile> files;
  if (commandLine.logPath) files.push_back({"--log", *commandLine.logPath});
  if (commandLine.csvPath) files.push_back({"--csv", *commandLine.csvPath});
  if (commandLine.batch.junitPath) files.push_back({"--junit", *commandLine.batch.junitPath});
  if (commandLine.batch.reportPath) files.push_back({"--report", *commandLine.batch.reportPath});
  if (commandLine.configPath) files.push_back({"--config", *commandLine.configPath});
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (sameFile(files[i].path, files[j].path)) {
        return files[i].option + " " + files[i].path + " and " + files[j].option + " " +
               files[j].path + ": the same file";
      }
    }
    for (std::size_t n = 0; n < devices.size(); ++n) {
      if (!devices[n].empty() && sameFile(devices[n], files[i].path)) {
        return files[i].option + " " + files[i].path + ": the device of COM" +
               std::to_string(n + 1);
      }
    }
  }
  return {};
}

}  // namespace rs422
