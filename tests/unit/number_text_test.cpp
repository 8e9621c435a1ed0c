// SPDX-License-Identifier: MIT
#include "platform/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace rs422 {
namespace {

struct IntegerCase {
  std::int32_t value;
  const char* text;
};

TEST(NumberTextTest, IntegersHaveSignPositionAndTrailingSpace) {
  const IntegerCase cases[] = {
      {4, " 4 "},
      {-12, "-12 "},
      {0, " 0 "},
      {30000, " 30000 "},
      {-32768, "-32768 "},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648 "},
      {std::numeric_limits<std::int32_t>::max(), " 2147483647 "},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

struct RealCase {
  float value;
  const char* text;
};

TEST(NumberTextTest, RealsArePlainWithinSevenDigits) {
  const RealCase cases[] = {
      {0.0546875f, " .0546875 "},
      {100.0f, " 100 "},
      {0.1f, " .1 "},
      {1.5f, " 1.5 "},
      {-2.25f, "-2.25 "},
      {1234567.0f, " 1234567 "},  // seven whole digits still plain
      {0.1234567f, " .1234567 "},
      {1e-7f, " .0000001 "},      // digits x 10^-7: the lowest plain scale
      {2.1f, " 2.1 "},            // exact value 2.0999999046...
      {1234568.5f, " 1234569 "},  // an exact half rounds up, not to even
      {0.01f, " .01 "},           // exact value 0.0099999997...: the carry adds a digit
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, RealsOutsideThePlainRangeAreScientific) {
  const RealCase cases[] = {
      {0.00390625f, " 3.90625E-03 "},  // digits x 10^-8
      {1e7f, " 1E+07 "},               // eight whole digits
      {12345678.0f, " 1.234568E+07 "},
      {0.00000012f, " 1.2E-07 "},
      {-1.5e-8f, "-1.5E-08 "},
      {1e-10f, " 1E-10 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {1e20f, " 1E+20 "},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, NonFiniteRealsGiveAReadableText) {
  EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), " Inf ");
  EXPECT_EQ(numberText(-std::numeric_limits<float>::infinity()), " -Inf ");
  EXPECT_EQ(numberText(std::nanf("")), " NaN ");
}

struct PictureCase {
  const char* picture;
  float value;
  const char* text;
};

TEST(NumberTextTest, PicturesRoundHalfUpAndAlignRight) {
  const PictureCase cases[] = {
      {"#.#####", 0.0546875f, "0.05469"},
      {"#.#####", 1.5f, "1.50000"},
      {"#.#####", 0.0f, "0.00000"},
      {"#.#####", 2.0312345f, "2.03123"},
      {"###.##", 50.0f, " 50.00"},
      {"###.##", 100.0f, "100.00"},
      {"###.##", 33.333332f, " 33.33"},
      {"###.##", 0.0f, "  0.00"},
      {"###.##", -5.0f, " -5.00"},
      {"###.##", 999.995f, "999.99"},  // exact value 999.99499..., below the half
      {"#.##", 0.125f, "0.13"},        // an exact half rounds up, not to even
      {"###", 2.5f, "  3"},
      {".##", 0.5f, ".50"},                // no whole position: no 0 before the point
      {"#.#####", -0.000001f, "0.00000"},  // rounds to zero: no sign
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pictureText(c.picture, c.value), c.text)
        << "picture " << c.picture << " value " << c.value;
  }
}

TEST(NumberTextTest, PicturesTooNarrowWriteTheWholeValueAfterPercent) {
  const PictureCase cases[] = {
      {"#.#####", 12.3456f, "%12.34560"},
      {"#.#####", 9.999996f, "%10.00000"},  // rounding adds a digit
      {"#.#####", -0.5f, "%-0.50000"},      // the sign takes the one position
      {"###.##", 1000.0f, "%1000.00"},
      {"###.##", -100.0f, "%-100.00"},
      {"###.##", 999.996f, "%1000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pictureText(c.picture, c.value), c.text)
        << "picture " << c.picture << " value " << c.value;
  }
}

}  // namespace
}  // namespace rs422
