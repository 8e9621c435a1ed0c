// SPDX-License-Identifier: MIT
#include "log/shown_bytes.hpp"

#include <cstdio>

namespace rs422 {

// Copies printable ASCII as it stands and writes any other byte as four characters: 13 becomes
// <0D>, 200 becomes <C8>.
std::string shownBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= 126) {
      text += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "<%02X>", code);
    text += escaped;
  }
  return text;
}

}  // namespace rs422
