// SPDX-License-Identifier: MIT
#include "platform/shown_text.hpp"

namespace rs422 {

std::string shownOnConsole(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

std::string shownOnTerminal(std::string text) {
  text = shownOnConsole(std::move(text));
  for (char& c : text) {
    if (c == '\x7F') c = '?';
  }
  return text;
}

}  // namespace rs422
