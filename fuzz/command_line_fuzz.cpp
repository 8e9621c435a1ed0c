// SPDX-License-Identifier: MIT
// rs422test's command line: the input split at zero bytes into arguments. Every command line
// is refused with one line, or gives an action; a config file is not read (its text has a
// target of its own).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "fuzz_arguments.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = argumentsOf(data, size);
  std::erase_if(arguments, [](const std::string& a) { return a.starts_with("--config"); });
  const rs422::ParsedCommandLine parsed = rs422::parseCommandLine(arguments);
  FUZZ_CHECK(parsed.error.find('\n') == std::string::npos);
  if (!parsed.error.empty()) return 0;
  const rs422::CommandLine& line = parsed.commandLine;
  for (const auto& device : line.portDevices) FUZZ_CHECK(!device || !device->empty());
  return 0;
}
