#include "batch/xml_text.hpp"

#include <cstdio>

namespace rs422 {

namespace {

std::string escaped(std::string_view bytes, bool attribute) {
  std::string text;
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        text += "&amp;";
        continue;
      case '<':
        text += "&lt;";
        continue;
      case '>':
        text += "&gt;";
        continue;
      case '"':
        text += "&quot;";
        continue;
      case '\'':
        text += "&apos;";
        continue;
      case '\t':
      case '\n':
      case '\r':
        if (attribute) {
          text += "&#" + std::to_string(code) + ";";
        } else {
          text += c;
        }
        continue;
      default:
        break;
    }
    if (code >= 32 && code <= 126) {
      text += c;
      continue;
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "&lt;%02X&gt;", code);
    text += shown;
  }
  return text;
}

}  // namespace

std::string xmlText(std::string_view bytes) {
  return escaped(bytes, false);
}

std::string xmlAttribute(std::string_view bytes) {
  return escaped(bytes, true);
}

}  // namespace rs422
