// SPDX-License-Identifier: MIT
// Late replies against rs422sim: every reply the simulator sends late is discarded and
// counted, never taken for a later exchange's reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/file_text.hpp"
#include "support/json_reader.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using testing::fileText;

TEST(LateRepliesEndToEnd, EveryLateReplyIsCountedAsLateAndNoneAsAPass) {
  const TemporaryDirectory directory;
  auto sim = std::make_unique<SimulatedController>(
      directory.path(),
      std::vector<std::string>{"--late", "2300", "--late-percent", "30", "--seed", "2"});
  ASSERT_TRUE(sim->started());
  const std::filesystem::path log = directory.path() / "run.jsonl";
  const CommandResult run =
      runCommand({RS422TEST_PATH, "--batch", "--count", "20", "--expect", "7K2T", "--json", "--log",
                  log.string(), sim->link().string()},
                 std::chrono::seconds(90));
  const std::filesystem::path simLog = sim->log();
  sim.reset();  // its summary is written as it ends
  const std::optional<testing::JsonValue> summary = testing::parseJson(run.output);
  ASSERT_TRUE(summary) << run.output;
  const std::string simSummary = fileText(simLog);
  const std::size_t at = simSummary.find(" late,");
  ASSERT_NE(at, std::string::npos) << simSummary;
  const long late = std::stol(simSummary.substr(simSummary.rfind(", ", at) + 2));
  ASSERT_GT(late, 0);
  EXPECT_EQ((*summary)["late_replies"].number, late);
  EXPECT_EQ((*summary)["no_replies"].number, late);
  EXPECT_EQ((*summary)["passes"].number + late, 20);
  // A pass is a reply in its own exchange: none takes a late one's hundreds of milliseconds.
  EXPECT_LT((*summary)["response_us"]["max"].number, 100000);
  std::istringstream lines(fileText(log));
  long lateEvents = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"event\":\"late\"") != std::string::npos) ++lateEvents;
  }
  EXPECT_EQ(lateEvents, late);
}

}  // namespace
}  // namespace rs422::e2e
