// SPDX-License-Identifier: MIT
#include "batch/xml_text.hpp"

#include "log/shown_bytes.hpp"

namespace rs422 {

namespace {

// Both public functions share this one pass over the bytes, and the flag changes only how tab,
// line feed and carriage return come out. Cases that end in continue are finished; the rest fall
// through to shownBytes.
std::string escaped(std::string_view bytes, bool attribute) {
  std::string text;
  for (char c : bytes) {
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
          // A line feed becomes "&#10;".
          text += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
          text += c;
        }
        continue;
      default:
        break;
    }
    // Printable as itself, anything else <hh>, whose brackets are markup in turn.
    for (char shown : shownBytes(std::string_view(&c, 1))) {
      // Brackets that shownBytes adds are escaped here, so byte 0x07 ends up as "&lt;07&gt;".
      text += shown == '<' ? "&lt;" : shown == '>' ? "&gt;" : std::string(1, shown);
    }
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
