// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "held_link.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

namespace fs = std::filesystem;

// Checks how HeldLink owns a symbolic link to a pseudo-terminal. A take makes the link and keeps a
// lock on a file beside it, named after the link with ".lock" added; destroying the returned
// object removes both again. The tests follow that life through a second taker, leftovers of a
// dead process, a link swapped by someone else and paths that cannot be taken. Links are read here
// without following them, because their targets need not exist, and a failed read gives an empty
// string that fails the comparison instead of throwing.
std::string targetOf(const fs::path& link) {
  std::error_code error;
  return fs::read_symlink(link, error).string();
}

// flock holds per open file, so a second take in this process meets the first's lock as a
// second simulator would.
TEST(SimHeldLink, ASecondTakeOfAHeldLinkIsRefusedNamingTheHolderAndLeavesTheLink) {
  const testing::TemporaryDirectory directory("rs422sim");
  const fs::path link = directory.path() / "com1";
  std::string error;
  auto first = HeldLink::take(link.string(), "/dev/pts/101", error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(targetOf(link), "/dev/pts/101");

  auto second = HeldLink::take(link.string(), "/dev/pts/102", error);
  EXPECT_FALSE(second);
  EXPECT_EQ(error, link.string() + " is held by another rs422sim (process " +
                       std::to_string(getpid()) + ")");
  EXPECT_EQ(targetOf(link), "/dev/pts/101");

  // Destroying the holder releases the lock and removes link and lock file, after which the path
  // can be taken again.
  first.reset();
  // symlink_status looks at the link itself. A plain exists() would follow it and report a
  // leftover link as gone whenever its target is missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(link.string() + ".lock"));
  EXPECT_TRUE(HeldLink::take(link.string(), "/dev/pts/102", error)) << error;
}

TEST(SimHeldLink, ALinkLeftByASimulatorThatDiedIsReplaced) {
  const testing::TemporaryDirectory directory("rs422sim");
  const fs::path link = directory.path() / "com1";
  fs::create_symlink("/dev/pts/9999", link);
  // The system drops a flock when the process holding it ends, so neither the leftover file nor
  // the number in it may stop a new take.
  std::ofstream(link.string() + ".lock") << "999999\n";  // nobody holds its lock
  std::string error;
  auto held = HeldLink::take(link.string(), "/dev/pts/103", error);
  ASSERT_TRUE(held) << error;
  EXPECT_EQ(targetOf(link), "/dev/pts/103");
}

TEST(SimHeldLink, OnlyTheLinkItMadeIsRemovedAndAFileIsNeverReplaced) {
  const testing::TemporaryDirectory directory("rs422sim");
  const fs::path link = directory.path() / "com1";
  std::string error;
  {
    auto held = HeldLink::take(link.string(), "/dev/pts/104", error);
    ASSERT_TRUE(held) << error;
    // The replacement has the same target, so comparing targets cannot tell the two links apart;
    // the holder has to recognise the link it made itself.
    fs::remove(link);
    fs::create_symlink("/dev/pts/104", link);  // someone else's link, to the same target
  }
  EXPECT_EQ(targetOf(link), "/dev/pts/104");
  EXPECT_FALSE(fs::exists(link.string() + ".lock"));
  fs::remove(link);

  std::ofstream(link) << "a user's file\n";
  // Being refused must also leave nothing behind: the user's file stays and no lock file remains.
  EXPECT_FALSE(HeldLink::take(link.string(), "/dev/pts/105", error));
  EXPECT_EQ(error, link.string() + " exists and is not a symbolic link");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(link.string() + ".lock"));
}

TEST(SimHeldLink, ALinkInAFolderThatIsNotThereIsRefusedWithTheSystemsReason) {
  std::string error;
  // The reason names the lock file, not the link, because the lock is what fails first.
  EXPECT_FALSE(HeldLink::take("/nonexistent/dir/com1", "/dev/pts/106", error));
  EXPECT_EQ(error, "lock /nonexistent/dir/com1.lock: No such file or directory");
}

}  // namespace
}  // namespace rs422
