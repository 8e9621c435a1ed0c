// SPDX-License-Identifier: MIT
// The files a run's records go to: the log's lines whole, the report whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "batch/report_file.hpp"
#include "log/log_file.hpp"
#include "support/file_text.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

namespace fs = std::filesystem;

using testing::fileText;

// Runs LogFile and ReportFile on files in a temporary directory and on the device /dev/full. Both
// come from a factory that gives a null pointer and a reason in the caller's error string when it
// fails, so the tests assert the pointer before they use it. A write gives back nothing on success
// and the reason otherwise. The report tests follow the order create, then write, and look at the
// old report between the two steps, after both, and after a release without a write.
TEST(LogFile, TwoRunsAppendingLongLinesToOneLogKeepEveryLineWhole) {
  const testing::TemporaryDirectory directory;
  const std::string path = (directory.path() / "shared.jsonl").string();
  constexpr int kLines = 200;
  // An ASSERT returns from the function it stands in, so this lambda has to return void. A failure
  // ends only its own thread's loop, and the line count below then falls short.
  const auto appendLines = [&path](char mark) {
    std::string error;
    // Each thread opens the log for itself, so the two writers share the path and no object, much
    // as two programs would.
    const std::unique_ptr<LogFile> log = LogFile::open(path, error);
    ASSERT_TRUE(log) << error;
    const std::string line(10000, mark);  // over the C library's 4096-byte buffer
    for (int i = 0; i < kLines; ++i) ASSERT_FALSE(log->writeLine(line));
  };
  std::thread first(appendLines, 'a');
  std::thread second(appendLines, 'b');
  first.join();
  second.join();
  std::istringstream lines(fileText(path));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.size(), 10000u) << "line " << count;
    // A torn line could still have the right length, so every character is also compared with the
    // first. The size check before it makes sure that line[0] is there.
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "line " << count;
  }
  EXPECT_EQ(count, 2 * kLines);
}

TEST(LogFile, AFullDeviceIsAFailedWriteWithItsReason) {
  std::string error;
  const std::unique_ptr<LogFile> log = LogFile::open("/dev/full", error);
  ASSERT_TRUE(log) << error;
  // Linux lets /dev/full be opened and refuses the write, so the reason has to come from writeLine
  // itself and not from a later flush.
  EXPECT_EQ(log->writeLine("{}"), "/dev/full: No space left on device");
}

class ReportFileTest : public ::testing::Test {
 protected:
  fs::path at(const std::string& name) const { return directory.path() / name; }
  // The names in the folder: no temporary file is left.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()));
  }
  testing::TemporaryDirectory directory;
};

TEST_F(ReportFileTest, AnExistingReportStaysWholeUntilTheNewOneReplacesItWithItsMode) {
  const fs::path report = at("report.xml");
  std::ofstream(report) << "old report";
  // Others may not read this file, while a new file under the common umask of 022 would let them,
  // so a replacement that does not take over the mode shows.
  fs::permissions(report, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::string error;
  std::unique_ptr<ReportFile> file = ReportFile::create(report.string(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(fileText(report), "old report") << "the run has not ended yet";
  EXPECT_EQ(file->write("new report"), std::nullopt);
  EXPECT_EQ(fileText(report), "new report");
  EXPECT_EQ(fs::status(report).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReportFileTest, ASymlinkStaysAndItsTargetIsReplaced) {
  const fs::path target = at("target.xml");
  const fs::path link = at("link.xml");
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  std::string error;
  std::unique_ptr<ReportFile> file = ReportFile::create(link.string(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->write("new"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fileText(target), "new");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(ReportFileTest, ARunThatEndsWithoutItsReportLeavesTheOldOneAndNoTemporaryFile) {
  const fs::path report = at("report.xml");
  std::ofstream(report) << "old";
  std::string error;
  // The reset destroys the ReportFile at once, without a write.
  ReportFile::create(report.string(), error).reset();
  EXPECT_EQ(fileText(report), "old");
  EXPECT_EQ(entries(), 1u);
  // A missing folder is already reported by create, before there is any report to write.
  EXPECT_FALSE(ReportFile::create(at("missing/report.xml").string(), error));
  EXPECT_EQ(error, at("missing/report.xml").string() + ": No such file or directory");
}

TEST_F(ReportFileTest, ADeviceIsWrittenDirectly) {
  std::string error;
  std::unique_ptr<ReportFile> file = ReportFile::create("/dev/full", error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->write("report"), "/dev/full: No space left on device");
}

}  // namespace
}  // namespace rs422
