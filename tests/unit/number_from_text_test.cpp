#include "screen/number_from_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rs422 {
namespace {

TEST(NumberFromText, ReadsTheNumberTheTextBeginsWith) {
  const std::pair<const char*, float> cases[] = {
      {"5", 5.0F},     {"01", 1.0F},        {"1.", 1.0F},      {"+5", 5.0F},      {"-3", -3.0F},
      {"1A", 1.0F},    {"AB", 0.0F},        {"", 0.0F},        {"1E4", 10000.0F}, {"1e4", 10000.0F},
      {"2D2", 200.0F}, {"1.5E-1", 0.15F},   {" 1 2", 12.0F},   {"\t7\r\n", 7.0F}, {"0.0", 0.0F},
      {".5", 0.5F},    {"1E", 1.0F},        {"1E+", 1.0F},     {"-", 0.0F},       {"1.2.3", 1.2F},
      {"&H1F", 31.0F}, {"&hff", 255.0F},    {"&O17", 15.0F},   {"&17", 15.0F},    {"&8", 0.0F},
      {"&HG", 0.0F},   {"99999", 99999.0F}, {"1 E 2", 100.0F},
  };
  for (auto [text, value] : cases) EXPECT_FLOAT_EQ(numberFromText(text), value) << text;
}

TEST(NumberFromText, ValuesBeyondSinglePrecisionAreInfinite) {
  EXPECT_TRUE(std::isinf(numberFromText("9E99")));
  EXPECT_TRUE(std::isinf(numberFromText("9E999")));
  EXPECT_LT(numberFromText("-9E999"), 0.0F);
  EXPECT_EQ(numberFromText("1E-999"), 0.0F);
}

}  // namespace
}  // namespace rs422
