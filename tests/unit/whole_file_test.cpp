// SPDX-License-Identifier: MIT
// A file that is there whole or not at all.
#include "log/whole_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_text.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

using testing::fileText;

// Checks the two ways a WholeFile can end over a target that already holds text: destroyed without
// finish(), and finished. Rows go in through write(), and the target is read back from disk at
// each stage, with the sibling ".part" path checked for leftovers. A false result from write() and
// finish() is success here.
TEST(WholeFile, TheOldFileStaysUntilTheNewOneIsWholeAndAPartIsNeverLeft) {
  const testing::TemporaryDirectory directory("rs422whole");
  const std::filesystem::path path = directory.path() / "run.csv";
  std::ofstream(path, std::ios::binary) << "the last run's rows";
  std::string error;
  {
    // The inner scope is the point: its closing brace destroys the object with no finish().
    std::unique_ptr<WholeFile> dropped = WholeFile::create(path.string(), error);
    ASSERT_TRUE(dropped) << error;
    EXPECT_FALSE(dropped->write("half a run"));
    EXPECT_EQ(fileText(path), "the last run's rows");
  }
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part")) << "dropped: the part is removed";
  EXPECT_EQ(fileText(path), "the last run's rows");

  std::unique_ptr<WholeFile> file = WholeFile::create(path.string(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_FALSE(file->write("a,b\r\n"));
  EXPECT_FALSE(file->write("1,2\r\n"));
  EXPECT_FALSE(file->finish());
  EXPECT_EQ(fileText(path), "a,b\r\n1,2\r\n");
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
  EXPECT_TRUE(file->finish()) << "once only";

  EXPECT_FALSE(WholeFile::create("/nonexistent/dir/out.csv", error));
  // rfind starting at 0 can match only at index 0, so the error must begin with the path.
  EXPECT_EQ(error.rfind("/nonexistent/dir/out.csv: ", 0), 0U) << error;
}

}  // namespace
}  // namespace rs422
