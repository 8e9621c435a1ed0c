// SPDX-License-Identifier: MIT
#include "report/html_text.hpp"

#include "log/shown_bytes.hpp"

namespace rs422 {

// Reads the input once and writes to a separate string, so the ampersand of a reference just
// written is not escaped again. Log bytes go through shownBytes before the escaping, because the
// angle brackets of its marks must be escaped too.
std::string htmlEscaped(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

std::string htmlBytes(std::string_view bytes) {
  return htmlEscaped(shownBytes(bytes));
}

}  // namespace rs422
