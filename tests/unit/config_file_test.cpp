// SPDX-License-Identifier: MIT
#include "app/config_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

// A comment sign counts only after white space or a closing quote, so 7K;2T and 7K#2T survive
// without quotes. Backslashes are ordinary characters, and a leading byte order mark and a
// carriage return at the line end are dropped.
TEST(ConfigFile, QuotesKeepEveryCharacterAndCommentsStartAfterWhiteSpace) {
  // In one row the byte order mark is a separate literal, because the b and a of "baud" are
  // hexadecimal digits and would otherwise extend the last escape. The row with "[" needs no such
  // split.
  const struct {
    const char* text;
    const char* value;  // of the one entry, or nullptr when refused
    const char* error;  // after "f.ini:"
  } cases[] = {
      {"expect = \"7K;2T\"\n", "7K;2T", ""},
      {"log = \"run;1.jsonl\"\n", "run;1.jsonl", ""},
      {"log = 'a # b' ; a comment\n", "a # b", ""},
      {"log = \"a b\"# touching the quote\n", "a b", ""},
      {"com1 = C:\\benches\\new\\com1\n", "C:\\benches\\new\\com1", ""},
      {"com1 = \"C:\\Program Files\\x\"\n", "C:\\Program Files\\x", ""},
      {"baud = 1200 # a comment\n", "1200", ""},
      {"baud = 1200 ; a comment\n", "1200", ""},
      {"expect = 7K#2T\n", "7K#2T", ""},
      {"expect = 7K;2T\n", "7K;2T", ""},
      {"\xEF\xBB\xBF"
       "baud = 1200\r\n",
       "1200", ""},
      {"expect = \"7K2T\n", nullptr, "1: expect: the quote is not closed"},
      {"expect = '7K2T\"\n", nullptr, "1: expect: the quote is not closed"},
      {"expect = \"7K\" 2T\n", nullptr, "1: expect: text after the closing quote"},
      {"expect = A B\n", nullptr, "1: expect takes one value (in quotes when it holds spaces)"},
      {"= 1200\n", nullptr, "1: not NAME = VALUE"},
      {"\xEF\xBB\xBF[bench]\n", nullptr, "1: no section but [default] is known"},
  };
  for (const auto& c : cases) {
    // The name is only the prefix for messages; the text is passed in directly and no file is
    // opened.
    const ConfigRead read = parseConfigText("f.ini", c.text);
    if (c.value == nullptr) {
      EXPECT_EQ(read.error, std::string("f.ini:") + c.error) << c.text;
      continue;
    }
    EXPECT_EQ(read.error, "") << c.text;
    // Guards the access to the first entry below, which would be undefined on an empty list.
    ASSERT_EQ(read.entries.size(), 1u) << c.text;
    EXPECT_EQ(read.entries[0].value, c.value) << c.text;
  }
  // Comments, indented or not, and the [default] header give neither an entry nor an error.
  const ConfigRead commented = parseConfigText("f.ini", "; one\n# two\n  ; three\n[default]\n");
  EXPECT_EQ(commented.error, "");
  EXPECT_TRUE(commented.entries.empty());
}

TEST(ConfigFile, AFileOverOneMegabyteOrADeviceIsRefusedWithoutReadingItWhole) {
  const testing::TemporaryDirectory directory;
  const std::string big = (directory.path() / "big.ini").string();
  {
    std::ofstream out(big, std::ios::binary);
    // Each line is 1025 bytes with its line end, so 1025 of them make 1,050,625 bytes, just above
    // the limit of 1,048,576.
    const std::string line = "; " + std::string(1022, 'x') + "\n";
    for (int i = 0; i < 1025; ++i) out << line;
  }
  EXPECT_EQ(readConfigFile(big).error, big + ": over 1 MB, not a config file");
  EXPECT_EQ(readConfigFile("/dev/zero").error, "/dev/zero: a device, not a config file");
  // Checks the boundary from the other side; the limit itself is still allowed.
  std::filesystem::resize_file(big, 1024 * 1024);  // exactly 1 MB is a file
  EXPECT_NE(readConfigFile(big).error, big + ": over 1 MB, not a config file");
}

}  // namespace
}  // namespace rs422
