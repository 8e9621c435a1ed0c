// SPDX-License-Identifier: MIT
#include "platform/windows/wide_text.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace rs422 {
namespace {

std::wstring inAnsiCodePage(const std::string& bytes) {
  std::wstring wide(bytes.size(), L'\0');
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                       wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return wide;
}

TEST(WideText, EachLineIsShownAsUtf8WhereItIsUtf8AndElseInTheAnsiCodePage) {
  // A bar of the histogram, then a path from the command line in the ANSI code page.
  const std::string bar = "    11.380 ms           3 \xE2\x96\x88\xE2\x96\x88\xE2\x96\x8C\n";
  const std::string path = "Port: C:\\Users\\J\xFCrgen\\log\n";
  EXPECT_EQ(shownTextOf(bar), L"    11.380 ms           3 \u2588\u2588\u258C\n");
  EXPECT_EQ(shownTextOf(path), inAnsiCodePage(path));
  EXPECT_EQ(shownTextOf(bar + path + "end"), shownTextOf(bar) + shownTextOf(path) + L"end");
  EXPECT_EQ(shownTextOf(""), L"");
  EXPECT_EQ(utf8Of(L"Serieller USB-Anschlu\u00DF (COM3)"), "Serieller USB-Anschlu\xC3\x9F (COM3)");
}

}  // namespace
}  // namespace rs422
