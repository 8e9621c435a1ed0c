// SPDX-License-Identifier: MIT
#include "platform/windows/program_arguments.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rs422 {
namespace {

// Checks that a raw wide command line splits into UTF-8 arguments with the program's name left
// out, and that an environment variable reads back as UTF-8, or as nullopt once removed. The
// letters beyond ASCII are spelled as escapes, so the comparison does not depend on the encoding
// of the source.
TEST(ProgramArguments, TheCommandLineIsSplitAsWindowsSplitsItAndEachWordIsUtf8) {
  const struct {
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"rs422test.exe", {}},
      {L"\"C:\\Program Files\\rs422\\rs422test.exe\" --version", {"--version"}},
      {L"rs422test --log \"C:\\\u0436\u0443\u0440\u043D\u0430\u043B-\u00E9.jsonl\" --com1 "
       L"\\\\.\\Ger\u00E4t",
       {"--log", "C:\\\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xC3\xA9.jsonl", "--com1",
        "\\\\.\\Ger\xC3\xA4t"}},
      {L"rs422test --expect \"7K2T \U0001F4C8\" \"\" a\\\\\"b c\"",
       {"--expect", "7K2T \xF0\x9F\x93\x88", "", "a\\b c"}},
  };
  // In the last case the two backslashes before a quote become one and the quote still groups, so
  // a\\"b c" gives a\b c, while "" stays as an empty argument.
  for (const auto& c : cases) {
    EXPECT_EQ(argumentsOf(c.commandLine), c.arguments);
  }
}

TEST(ProgramArguments, AnEnvironmentVariableIsReadAsUtf8) {
  ASSERT_EQ(_wputenv(L"RS422_TEST_DEVICE=\\\\.\\\u0416\u00E9"), 0);
  EXPECT_EQ(environmentVariable("RS422_TEST_DEVICE"), "\\\\.\\\xD0\x96\xC3\xA9");
  ASSERT_EQ(_wputenv(L"RS422_TEST_DEVICE="), 0);  // removes it
  EXPECT_EQ(environmentVariable("RS422_TEST_DEVICE"), std::nullopt);
}

}  // namespace
}  // namespace rs422
