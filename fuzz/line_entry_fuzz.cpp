// SPDX-License-Identifier: MIT
// The line entry fed key sequences: a zero byte and the next byte make a scan key, any other
// byte is one key; Enter follows when the input runs out. Whatever was typed, at whatever
// place on the screen, the entry ends with one line of at most 255 characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "platform/console.hpp"
#include "platform/line_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  rs422::Console console;
  console.moveCursor(1 + data[0] % rs422::kRows, 1 + data[1] % rs422::kColumns);
  std::size_t at = 2;
  auto nextKey = [&]() -> std::string {
    if (at >= size) return "\r";
    const char c = static_cast<char>(data[at++]);
    if (c != '\0' || at >= size) return std::string(1, c);
    return std::string{'\0', static_cast<char>(data[at++])};
  };
  const std::string line = rs422::readLine(console, nextKey);
  FUZZ_CHECK(line.size() <= rs422::kMaxEntryLength);
  FUZZ_CHECK(line.find('\r') == std::string::npos);  // Enter ends the line, never in it
  FUZZ_CHECK(console.cursorRow() >= 1 && console.cursorRow() <= rs422::kRows);
  return 0;
}
