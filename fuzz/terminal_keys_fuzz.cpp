// The terminal's key decoder on any input curses can hand it: "", one byte, or a zero byte
// and a scan code.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.hpp"
#include "platform/posix/terminal_keys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 5 <= size; at += 5) {
    rs422::CursesInput input;
    input.isKeyCode = (data[at] & 1) != 0;
    std::memcpy(&input.value, data + at + 1, sizeof input.value);
    const std::string key = rs422::keyTextOf(input);
    FUZZ_CHECK(key.size() <= 2);
    FUZZ_CHECK(key.size() < 2 || key[0] == '\0');
    FUZZ_CHECK(key.size() != 1 || key[0] != '\0');
  }
  return 0;
}
