// SPDX-License-Identifier: MIT
#include "session/number_from_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace rs422 {
namespace {

// Runs numberFromText over tables of text and expected value. The first table covers ordinary
// texts: blanks are skipped even between digits, reading ends at the first character that cannot
// continue the number, and a text without a number gives 0. The second covers magnitudes a float
// cannot hold, which must come back as infinity or zero.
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

TEST(NumberFromText, ValuesBeyondRangeAreInfiniteOrZeroByTheirMagnitude) {
  // 400 places exceed even a double's range, so digits and exponent must be weighed together:
  // "0.", the zeros and "1E800" make 10^-401 x 10^800 = 10^399, hence infinity.
  const std::string zeros(400, '0');
  const float inf = HUGE_VALF;
  const std::pair<std::string, float> cases[] = {
      {"9E99", inf},  // beyond single precision only
      {"9E999", inf},
      {"-9E999", -inf},
      {"1E-999", 0.0F},
      {"-1E-999", 0.0F},
      // The magnitude decides, not whether the text has a negative exponent.
      {"0." + zeros + "1", 0.0F},
      {"-0." + zeros + "1", 0.0F},
      {"1" + zeros + "e-1", inf},
      {"-1" + zeros + "D-1", -inf},
      {"0." + zeros + "1e-5", 0.0F},
      {"0." + zeros + "1E800", inf},
      {"1" + zeros + "." + zeros + "e-800", 0.0F},
      {"00000" + zeros + "7e400", inf},
      // Exponents with more digits than any integer holds.
      {"1e9" + zeros, inf},
      {"1e-9" + zeros, 0.0F},
      {"0e9" + zeros, 0.0F},
      {"1e" + zeros, 1.0F},  // 1e0
  };
  for (const auto& [text, value] : cases) {
    // -0.0 equals 0.0 here, so the sign of a vanished negative value is left open.
    EXPECT_EQ(numberFromText(text), value) << text.substr(0, 12) << "... of " << text.size();
  }
}

}  // namespace
}  // namespace rs422
