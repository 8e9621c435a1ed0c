// SPDX-License-Identifier: MIT
// A file of settings in the INI format, read line by line so that a refusal can name its
// line: "NAME = VALUE"; a value in double or single quotes keeps every character up to the
// closing quote (spaces, ";", "#", backslashes), an unclosed quote is refused; ";" and "#"
// start a comment at the start of a line and after white space; no section but [default];
// a leading UTF-8 byte-order mark is skipped. A file over 1 MB, or a device, is refused.
// Which names are known is the command line's business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rs422 {

struct ConfigEntry {
  int line = 0;  // from 1
  std::string name;
  std::string value;
};

struct ConfigRead {
  std::vector<ConfigEntry> entries;
  std::string error;  // "bench.ini:3: ..." or "bench.ini: No such file or directory"
};

ConfigRead readConfigFile(const std::string& path);
// The same for text already read; `path` names it in the errors.
ConfigRead parseConfigText(const std::string& path, std::string_view text);

}  // namespace rs422
