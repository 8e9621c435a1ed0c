// SPDX-License-Identifier: MIT
#include "platform/windows/console_columns.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace rs422 {
namespace {

// A progress line to a file or a pipe is not cut: no console, no width.
TEST(ConsoleColumns, AHandleThatIsNoConsoleHasNoWidth) {
  EXPECT_EQ(consoleColumnsOf(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(consoleColumnsOf(nullptr), 0);

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "rs422-console-columns.txt";
  const HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(consoleColumnsOf(file), 0);
  CloseHandle(file);

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  EXPECT_EQ(consoleColumnsOf(writeEnd), 0);
  CloseHandle(readEnd);
  CloseHandle(writeEnd);
}

}  // namespace
}  // namespace rs422
