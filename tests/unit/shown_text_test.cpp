// SPDX-License-Identifier: MIT
#include "platform/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rs422 {
namespace {

TEST(ShownText, ControlCodesOfEveryKindBecomeAQuestionMarkAndCharactersStay) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/\x1B[2Jx\x07", "/dev/?[2Jx?"},
      {"a\x7F"
       "b\tc\n",
       "a?b?c?"},
      {"xterm\x9B"
       "31m",
       "xterm?31m"},  // not UTF-8: the 8-bit CSI is C1
      {"\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA"},  // "łódź" stays
      {"d\xC3\xA9", "d\xC3\xA9"},
      {"\xC2\x9B"
       "31m \xC2\x85",
       "?31m ?"},                                        // U+009B, U+0085 in UTF-8 are C1
      {"\xC2\xA0\xE2\x80\xA6", "\xC2\xA0\xE2\x80\xA6"},  // U+00A0 and "…" are characters
      {"\xC5\x82\x85", "\xC5??"},                        // not valid UTF-8: bytes
      {"\xC5", "\xC5"},                                  // a lone byte above 0x9F stays
      {"\xED\xA0\x80", "\xED\xA0?"},                     // a surrogate: bytes
      {"\xE0\x80\x9B",
       "\xE0?"
       "?"},  // overlong: bytes
  };
  for (const auto& c : cases) EXPECT_EQ(shownText(c.text), c.shown) << c.text;
}

TEST(ShownText, AValueEchoedInARefusalIsCutToEightyCodePoints) {
  const std::string eighty(80, 'x');
  EXPECT_EQ(shownValue(eighty, true), eighty);
  EXPECT_EQ(shownValue(eighty + "y", true), eighty + "\xE2\x80\xA6");
  EXPECT_EQ(shownValue(eighty + "y", false), eighty + "...");
  std::string polish;
  for (int i = 0; i < 81; ++i) polish += "\xC5\x82";
  EXPECT_EQ(shownValue(polish, true), polish.substr(0, 160) + "\xE2\x80\xA6");
  EXPECT_EQ(shownValue("\x1B" + eighty, false), "?" + eighty.substr(1) + "...");
}

}  // namespace
}  // namespace rs422
