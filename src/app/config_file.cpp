// SPDX-License-Identifier: MIT
#include "app/config_file.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rs422 {

namespace {

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

bool isComment(const std::string& line) {
  return line.front() == ';' || line.front() == '#';
}

}  // namespace

ConfigRead parseConfigText(const std::string& path, std::string_view text) {
  ConfigRead read;
  const CLI::ConfigINI format;
  std::istringstream lines{std::string(text)};
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    const std::string line = trimmed(raw);
    const std::string at = path + ":" + std::to_string(number) + ": ";
    if (line.empty() || isComment(line)) continue;
    if (line.front() == '[' && line.back() == ']') {
      if (CLI::detail::to_lower(line) == "[default]") continue;
      read.error = at + "no section but [default] is known";
      return read;
    }
    if (line.find('=') == std::string::npos) {
      read.error = at + "not NAME = VALUE";
      return read;
    }
    // CLI11 reads the line: quotes, a comment after the value, a list.
    std::istringstream one(line);
    std::vector<CLI::ConfigItem> items = format.from_config(one);
    if (items.size() != 1 || items[0].name.empty() || !items[0].parents.empty()) {
      read.error = at + "not NAME = VALUE";
      return read;
    }
    if (items[0].inputs.size() != 1) {
      read.error = at + items[0].name + " takes one value (in quotes when it holds spaces)";
      return read;
    }
    read.entries.push_back({number, items[0].name, items[0].inputs[0]});
  }
  return read;
}

ConfigRead readConfigFile(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    return {{}, path + ": " + std::strerror(EISDIR)};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {{}, path + ": " + std::strerror(errno)};
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return {{}, path + ": cannot be read"};
  return parseConfigText(path, text.str());
}

}  // namespace rs422
