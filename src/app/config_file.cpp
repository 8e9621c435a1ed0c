// SPDX-License-Identifier: MIT
#include "app/config_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/user_files.hpp"

namespace rs422 {

namespace {

// Turns a settings file into numbered name and value entries, or into one error line that begins
// with the path. readConfigFile screens the path, loads the bytes and hands them to
// parseConfigText, which cuts them into lines and passes the text after each "=" to valueOf. The
// first bad line ends the parse, but entries read before it stay in the result, so a caller must
// look at the error first.
constexpr std::size_t kLargestConfigFile = 1024 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// "\r" counts as blank so that lines ending in CRLF lose it when trimmed.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Where a comment starts: ";" or "#" at the start or after white space; npos if none.
std::size_t commentStart(std::string_view text) {
  // "a#b" holds no comment, while "a #b" has one at index 2.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == ';' || text[i] == '#') && (i == 0 || isBlank(text[i - 1]))) return i;
  }
  return std::string_view::npos;
}

std::string lower(std::string_view text) {
  std::string low(text);
  for (char& c : low) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return low;
}

// The value after "=": in quotes every character up to the same closing quote (a
// backslash is an ordinary one), else up to a comment. Empty `error` when it is good.
std::string valueOf(std::string_view rest, const std::string& name, std::string& error) {
  rest = trimmed(rest);
  if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    const std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) {
      error = name + ": the quote is not closed";
      return {};
    }
    // What follows the quote is trimmed first, so a comment may touch it: "a"#note gives a.
    const std::string_view after = trimmed(rest.substr(close + 1));
    if (!after.empty() && commentStart(after) != 0) {
      error = name + ": text after the closing quote";
      return {};
    }
    return std::string(rest.substr(1, close - 1));
  }
  // Without a comment, npos makes substr take the whole rest. "NAME = # note" gives an empty
  // value, not an error.
  const std::string_view value = trimmed(rest.substr(0, commentStart(rest)));
  if (value.find_first_of(" \t") != std::string_view::npos) {
    error = name + " takes one value (in quotes when it holds spaces)";
    return {};
  }
  return std::string(value);
}

}  // namespace

ConfigRead parseConfigText(const std::string& path, std::string_view text) {
  ConfigRead read;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());  // Windows editors write one
  }
  int number = 0;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the text's size; the step past it then ends the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = trimmed(text.substr(at, end - at));
    at = end + 1;
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (line.empty() || commentStart(line) == 0) continue;
    if (line.front() == '[') {
      const std::string_view section = trimmed(line.substr(0, commentStart(line)));
      if (section.back() == ']' && lower(section) == "[default]") continue;
      read.error = where + "no section but [default] is known";
      return read;
    }
    const std::size_t equals = line.find('=');
    const std::string name(trimmed(line.substr(0, equals)));
    // Without "=", the name above is the whole line, and this refusal comes before equals + 1
    // could wrap to 0. Quotes and comment signs are refused in names too.
    if (equals == std::string_view::npos || name.empty() ||
        name.find_first_of(" \t;#\"'") != std::string::npos) {
      read.error = where + "not NAME = VALUE";
      return read;
    }
    std::string error;
    std::string value = valueOf(line.substr(equals + 1), name, error);
    if (!error.empty()) {
      read.error = where + error;
      return read;
    }
    read.entries.push_back({number, name, std::move(value)});
  }
  return read;
}

ConfigRead readConfigFile(const std::string& path) {
  const std::optional<std::filesystem::path> named = filePath(path);
  if (!named) return {{}, path + ": " + std::strerror(EILSEQ)};
  std::error_code ignored;
  // A failed status, as for a missing file, matches no check below, so the open that follows
  // reports the reason.
  const std::filesystem::file_status status = std::filesystem::status(*named, ignored);
  if (std::filesystem::is_directory(status)) return {{}, path + ": " + std::strerror(EISDIR)};
  // A terminal or a serial device has no end to read to; /dev/zero none either.
  if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)) {
    return {{}, path + ": a device, not a config file"};
  }
  const std::unique_ptr<std::FILE, FileCloser> file(openFile(*named, "rb"));
  if (!file) return {{}, path + ": " + std::strerror(errno)};
  // The extra byte tells a full file from one too large: 1048576 bytes pass, 1048577 are refused.
  std::string text(kLargestConfigFile + 1, '\0');
  // Cuts the buffer to the bytes really read; an empty file gives no entries and no error.
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  if (std::ferror(file.get())) return {{}, path + ": cannot be read"};
  if (text.size() > kLargestConfigFile) return {{}, path + ": over 1 MB, not a config file"};
  return parseConfigText(path, text);
}

}  // namespace rs422
