// SPDX-License-Identifier: MIT
// The tests' temporary directory, on every system the tests run on.
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace rs422 {
namespace {

// Two directories made with the same prefix must differ, start empty and carry the prefix in their
// names, and leaving the inner scope must remove a directory even when it holds nested files.
TEST(TemporaryDirectory, EachIsFreshAndGoesWithEverythingInIt) {
  std::filesystem::path first;
  {
    const testing::TemporaryDirectory one("rs422tmp");
    const testing::TemporaryDirectory two("rs422tmp");
    // The path is copied out because the object is gone when the last check runs.
    first = one.path();
    ASSERT_TRUE(std::filesystem::is_directory(one.path()));
    ASSERT_TRUE(std::filesystem::is_directory(two.path()));
    EXPECT_NE(one.path(), two.path());
    EXPECT_EQ(one.path().filename().string().rfind("rs422tmp-", 0), 0U) << one.path();
    EXPECT_TRUE(std::filesystem::is_empty(one.path()));
    std::filesystem::create_directories(one.path() / "a" / "b");
    // The unnamed stream closes at the end of this statement, before the directory is removed.
    std::ofstream(one.path() / "a" / "b" / "file.txt") << "kept until the end";
  }
  EXPECT_FALSE(std::filesystem::exists(first));
}

}  // namespace
}  // namespace rs422
