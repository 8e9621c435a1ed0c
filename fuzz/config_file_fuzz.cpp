// SPDX-License-Identifier: MIT
// The text of a config file: read into entries or refused with the line it stops at.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/config_file.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rs422::ConfigRead read = rs422::parseConfigText("bench.ini", text);
  int previousLine = 0;
  for (const rs422::ConfigEntry& entry : read.entries) {
    FUZZ_CHECK(entry.line > previousLine);
    FUZZ_CHECK(!entry.name.empty());
    previousLine = entry.line;
  }
  FUZZ_CHECK(read.error.empty() || read.error.starts_with("bench.ini"));
  return 0;
}
