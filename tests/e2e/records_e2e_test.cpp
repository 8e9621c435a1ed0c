// SPDX-License-Identifier: MIT
// The records of a batch run against rs422sim when the files and streams around it fail:
// a pipe whose reader goes, a full device, closed standard streams, one file named twice;
// and the form's log on a pipe whose reader goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/json_reader.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using testing::fileText;

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

// rs422test --batch with `arguments` through sh, `redirections` after them (">&-").
CommandResult batch(const std::string& arguments, const std::string& redirections = "") {
  return runCommand(
      {"sh", "-c", "exec " + quoted(RS422TEST_PATH) + " --batch " + arguments + " " + redirections},
      std::chrono::seconds(60));
}

// Every line of a log parses as JSON; the events in order.
std::vector<std::string> logEvents(const std::filesystem::path& log) {
  std::istringstream lines(fileText(log));
  std::vector<std::string> events;
  for (std::string line; std::getline(lines, line);) {
    std::string error;
    const std::optional<testing::JsonValue> record = testing::parseJson(line, &error);
    EXPECT_TRUE(record) << error << "\n" << line;
    if (record) events.push_back((*record)["event"].text);
  }
  return events;
}

class RecordsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim.started()); }
  std::string device() const { return quoted(sim.link().string()); }

  TemporaryDirectory directory;
  SimulatedController sim{directory.path(), {}};
};

TEST_F(RecordsEndToEnd, ALogOnAPipeWhoseReaderWentStopsWithItsNoticeAndTheRunGoesOn) {
  const std::filesystem::path fifo = directory.path() / "log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const CommandResult run =
      batch("--count 20 --expect 7K2T --log " + quoted(fifo.string()) + " " + device(),
            "2>&1 & head -c 100 " + quoted(fifo.string()) + " >/dev/null; wait $!");
  // Not 141 (SIGPIPE): the run went on to its summary, and the stopped log made it 1.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("Exchange log stopped: " + fifo.string() + ": Broken pipe"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Attempts:          20 of 20"), std::string::npos) << run.output;
}

// The form, where a SIGPIPE would leave the terminal raw on the alternate screen: the log
// stops with its notice on row 25, the form goes on, and "X" gives the terminal back.
TEST_F(EndToEnd, TheFormsLogOnAPipeWhoseReaderWentStopsWithItsNoticeAndTheFormGoesOn) {
  sim = std::make_unique<SimulatedController>(directory.path(), std::vector<std::string>{});
  ASSERT_TRUE(sim->started());
  const std::filesystem::path fifo = directory.path() / "log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string command =
      "head -c 100 " + quoted(fifo.string()) + " >/dev/null & before=$(stty -g); " +
      toolCommandWith({"--log", fifo.string(), sim->link().string()}) +
      "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then t=same; else t=changed; fi; "
      "echo EXIT=$status TERMINAL=$t; sleep 30";
  ASSERT_NO_FATAL_FAILURE(startShell(command));
  ASSERT_NO_FATAL_FAILURE(goOnLine());  // its event goes after the reader's 100 bytes
  ASSERT_TRUE(tmux.waitForText(25, 3, "Exchange log stopped: " + fifo.string() + ": Broken pipe"));
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(17, 5, "Received message"));
  tmux.type("x");
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("EXIT="); },
                                 "the exit status"));
  EXPECT_TRUE(tmux.lastScreen().contains("EXIT=0 TERMINAL=same")) << tmux.lastScreen().dump();
  EXPECT_FALSE(tmux.lastScreen().contains("Ambrell")) << tmux.lastScreen().dump();
}

TEST_F(RecordsEndToEnd, AJUnitReportOnAPipeWhoseReaderWentIsAFailedWrite) {
  const std::filesystem::path fifo = directory.path() / "report.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens the pipe, which lets the report open, and goes at once.
  const CommandResult run =
      batch("--count 2 --expect 7K2T --junit " + quoted(fifo.string()) + " " + device(),
            "2>&1 & (exec 3<" + quoted(fifo.string()) + "); wait $!");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("--junit " + fifo.string() + ": Broken pipe"), std::string::npos)
      << run.output;
}

TEST_F(RecordsEndToEnd, ClosedStandardStreamsAreNotTakenByTheLog) {
  const std::filesystem::path log = directory.path() / "run.jsonl";
  const CommandResult run =
      batch("--count 3 --expect 7K2T --log " + quoted(log.string()) + " " + device(), ">&- 2>&-");
  EXPECT_EQ(run.status, 0) << "a closed standard output is /dev/null: no failure";
  const std::vector<std::string> events = logEvents(log);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "start");
  EXPECT_EQ(events.back(), "end");
}

TEST_F(RecordsEndToEnd, AFullDeviceStopsTheLogOrTheSummaryAndTheRunExitsOne) {
  const CommandResult logFull =
      batch("--count 2 --expect 7K2T --log /dev/full " + device(), "2>&1");
  EXPECT_EQ(logFull.status, 1) << logFull.output;
  EXPECT_NE(logFull.output.find("Exchange log stopped: /dev/full: No space left on device"),
            std::string::npos)
      << logFull.output;

  const CommandResult summaryFull =
      batch("--count 2 --expect 7K2T --json " + device(), ">/dev/full 2>&1");
  EXPECT_EQ(summaryFull.status, 1);
  const CommandResult summaryLine =
      batch("--count 2 --expect 7K2T --json " + device(), "2>&1 >/dev/full");
  EXPECT_NE(summaryLine.output.find(
                "the summary could not be written to standard output: No space left on device"),
            std::string::npos)
      << summaryLine.output;
}

TEST_F(RecordsEndToEnd, OneFileForTwoUsesOrTheDeviceUnderTestIsRefused) {
  const std::string same = (directory.path() / "same").string();
  const std::string link = (directory.path() / "link").string();
  std::filesystem::create_symlink(same, link);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--log " + quoted(same) + " --junit " + quoted(same), "the same file"},
      {"--log " + quoted(same) + " --junit " + quoted(link), "the same file"},
      {"--log " + device(), "the device of COM1"},
      {"--junit " + device(), "the device of COM1"},
      {"--config " + device(), "a device, not a config file"},
  };
  for (const auto& [arguments, words] : cases) {
    const CommandResult run = batch("--count 1 " + arguments + " " + device(), "2>&1");
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(words), std::string::npos) << arguments << "\n" << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(same)) << "nothing is written before the refusal";
}

}  // namespace
}  // namespace rs422::e2e
