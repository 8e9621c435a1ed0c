// SPDX-License-Identifier: MIT
// rs422sim's link to its pseudo-terminal, held by one simulator at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

namespace fs = std::filesystem;

std::string targetOf(const fs::path& link) {
  std::error_code error;
  return fs::read_symlink(link, error).string();
}

// A second rs422sim on `link`, with its standard error in the output; one that took the
// link runs until the limit ends it (status -1).
CommandResult secondSimulator(const fs::path& link) {
  return runCommand({"sh", "-c",
                     std::string("exec '") + RS422SIM_PATH + "' --link '" + link.string() +
                         "' --log /dev/null 2>&1"},
                    std::chrono::seconds(3));
}

// A batch run of three attempts on `link`: 0 when every one passed.
int batchRun(const fs::path& link) {
  return runCommand({RS422TEST_PATH, "--batch", "--count", "3", "--expect", "7K2T", link.string()},
                    std::chrono::seconds(30))
      .status;
}

TEST(SimulatorEndToEnd, ASecondSimulatorOnAHeldLinkIsRefusedNamingTheHolderAndTheFirstKeepsIt) {
  const TemporaryDirectory directory;
  SimulatedController first(directory.path(), {});
  ASSERT_TRUE(first.started());
  const std::string target = targetOf(first.link());

  const CommandResult second = secondSimulator(first.link());
  EXPECT_EQ(second.status, 1) << second.output;
  const std::string refusal =
      "rs422sim: " + first.link().string() + " is held by another rs422sim (process ";
  ASSERT_EQ(second.output.substr(0, refusal.size()), refusal) << second.output;
  // The process named is the first simulator.
  const long holder = std::stol(second.output.substr(refusal.size()));
  std::ifstream command("/proc/" + std::to_string(holder) + "/cmdline");
  std::string name;
  std::getline(command, name, '\0');
  EXPECT_EQ(fs::path(name).filename(), "rs422sim") << name;

  EXPECT_EQ(targetOf(first.link()), target);
  EXPECT_EQ(batchRun(first.link()), 0);
}

TEST(SimulatorEndToEnd, ALinkLeftByASimulatorKilledIsReplacedAndRemovedAtTheEnd) {
  const TemporaryDirectory directory;
  const fs::path link = directory.path() / "com1";
  // A simulator killed at once: its link and its lock file stay.
  const CommandResult killed =
      runCommand({"sh", "-c",
                  std::string("'") + RS422SIM_PATH + "' --link '" + link.string() +
                      "' --log /dev/null & sleep 0.5; kill -9 $!; wait $! 2>/dev/null; exit 0"});
  ASSERT_EQ(killed.status, 0);
  ASSERT_TRUE(fs::is_symlink(link));
  ASSERT_TRUE(fs::exists(link.string() + ".lock"));
  // The next simulator may get the dead one's pty again: the stale link is pointed at a
  // path that no pty has, so that the new link is told apart from it.
  fs::remove(link);
  const std::string planted = (directory.path() / "gone-pty").string();
  fs::create_symlink(planted, link);

  {
    SimulatedController next(directory.path(), {});
    ASSERT_TRUE(next.started());
    for (int i = 0; i < 100 && targetOf(link) == planted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(targetOf(link), planted);
    EXPECT_EQ(batchRun(link), 0);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(link.string() + ".lock"));
}

}  // namespace
}  // namespace rs422::e2e
