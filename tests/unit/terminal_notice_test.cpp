// SPDX-License-Identifier: MIT
#include "platform/terminal_notice.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// These tests cover the size check for the form and the message shown when the terminal is too
// small. The message is wrapped to the width and cut to the number of rows. Joining its lines with
// single spaces undoes the wrapping, which shows that no word was lost or changed.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

// Both limits are inclusive, and one column or one row too few is enough to fail.
TEST(TerminalNotice, FormNeedsEightyByTwentyFive) {
  EXPECT_TRUE(terminalFitsForm(80, 25));
  EXPECT_TRUE(terminalFitsForm(200, 60));
  EXPECT_FALSE(terminalFitsForm(79, 25));
  EXPECT_FALSE(terminalFitsForm(80, 24));
}

TEST(TerminalNotice, WideTerminalGetsOneLine) {
  // The message has 100 characters, so it fits in 132 columns unbroken.
  const std::vector<std::string> lines = smallTerminalNotice(132, 20);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "rs422test needs a terminal of at least 80 columns by 25 rows; this one is 132x20. "
            "Please enlarge it.");
}

TEST(TerminalNotice, WrapsAtWordsWithinTheWidth) {
  const std::vector<std::string> lines = smallTerminalNotice(30, 24);
  ASSERT_GT(lines.size(), 1u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 30u) << line;
    EXPECT_NE(line.front(), ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  EXPECT_EQ(joined(lines),
            "rs422test needs a terminal of at least 80 columns by 25 rows; this one is 30x24. "
            "Please enlarge it.");
}

TEST(TerminalNotice, TinyTerminalIsCutToItsSize) {
  const std::vector<std::string> lines = smallTerminalNotice(5, 2);
  // Only two rows exist, so everything after "rs422" and "test" is dropped.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "rs422");  // a word longer than the width is broken
  EXPECT_EQ(lines[1], "test");
  EXPECT_TRUE(smallTerminalNotice(0, 0).empty());
}

}  // namespace
}  // namespace rs422
