// SPDX-License-Identifier: MIT
#include "platform/windows/wide_text.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace rs422 {
namespace {

// Checks two kinds of conversion: widened refuses bytes that are not UTF-8, while shownTextOf
// accepts them and falls back to the ANSI code page for that line. This helper asks the system for
// the expected fallback text, so the test is not tied to the code page of one machine.
std::wstring inAnsiCodePage(const std::string& bytes) {
  std::wstring wide(bytes.size(), L'\0');
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                       wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return wide;
}

TEST(WideText, EachLineIsShownAsUtf8WhereItIsUtf8AndElseInTheAnsiCodePage) {
  // A bar of the histogram, then a line of bytes that are not UTF-8 (a device's).
  const std::string bar = "    11.380 ms           3 \xE2\x96\x88\xE2\x96\x88\xE2\x96\x8C\n";
  const std::string path = "Port: C:\\Users\\J\xFCrgen\\log\n";
  EXPECT_EQ(shownTextOf(bar), L"    11.380 ms           3 \u2588\u2588\u258C\n");
  EXPECT_EQ(shownTextOf(path), inAnsiCodePage(path));
  // The choice is made line by line: one bad byte in the path must not cost the bar before it its
  // UTF-8 reading.
  EXPECT_EQ(shownTextOf(bar + path + "end"), shownTextOf(bar) + shownTextOf(path) + L"end");
  EXPECT_EQ(shownTextOf(""), L"");
}

TEST(WideText, Utf8IsWidenedForTheSystemAndNarrowedBackAndAnythingElseIsRefused) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } texts[] = {
      {"", L""},
      {"COM12", L"COM12"},
      {"Serieller USB-Anschlu\xC3\x9F (COM3)", L"Serieller USB-Anschlu\u00DF (COM3)"},
      {"C:\\\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xC3\xA9.jsonl",
       L"C:\\\u0436\u0443\u0440\u043D\u0430\u043B-\u00E9.jsonl"},
      {"\xF0\x9F\x93\x88 beyond the BMP", L"\U0001F4C8 beyond the BMP"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(widened(t.utf8), t.wide) << t.utf8;
    EXPECT_EQ(narrowed(t.wide), t.utf8) << t.utf8;
  }
  // Windows-1252, a lone continuation byte, a cut sequence, an overlong slash, a surrogate.
  for (const std::string bad : {"Ger\xE4t", "\x80", "\xD0", "\xC0\xAF", "\xED\xA0\x80"}) {
    // A lenient decoder would read \xC0\xAF as a slash and \xED\xA0\x80 as U+D800; strict UTF-8
    // allows neither.
    EXPECT_EQ(widened(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace rs422
