// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/json_reader.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using rs422::testing::JsonValue;

// Runs `program` with `arguments` through the shell, standard error joined to the output;
// standard input is /dev/null, so the program has no terminal.
CommandResult runWithStderr(const std::string& program, const std::vector<std::string>& arguments) {
  // `exec` makes the status the program's own. As the arguments stand in single quotes, none of
  // them may hold one.
  std::string command = "exec '" + program + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  return runCommand({"sh", "-c", command + " 2>&1"});
}

TEST(CommandLineEndToEnd, TheProgramsAnswerHelpVersionListAndRefusedArgumentsWithTheirStatus) {
  // Each output is compared as a beginning. The versions stop after "1." so that a new minor
  // version does not break the test, while the texts that end in a newline pin the whole first
  // line. Each case needs at least one argument, since the first names it in a failure.
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // the output begins with it
  } cases[] = {
      {RS422TEST_PATH, {"--version"}, 0, "rs422test 1."},
      {RS422TEST_PATH, {"--help"}, 0, "rs422test 1."},
      {RS422TEST_PATH, {"-h"}, 0, "rs422test 1."},
      {RS422TEST_PATH,
       {"--baud", "9601"},
       2,
       "rs422test: --baud 9601: not one of 1200, 2400, 4800, 9600 (see --help)\n"},
      {RS422TEST_PATH,
       {"--frobnicate"},
       2,
       "rs422test: --frobnicate: unknown option (see --help)\n"},
      {RS422TEST_PATH,
       {"--log", "/nonexistent/dir/run.log"},
       2,
       "rs422test: --log /nonexistent/dir/run.log: No such file or directory (see --help)\n"},
      // Good arguments, but no terminal to run on.
      {RS422TEST_PATH, {"--baud", "1200"}, 1, "rs422test: "},
      {RS422SIM_PATH, {"--version"}, 0, "rs422sim 1."},
      {RS422SIM_PATH, {"-h"}, 0, "rs422sim: plays the 7K2T controller"},
      {RS422SIM_PATH, {"--drop", "101"}, 2, "rs422sim: --drop 101: wants a percentage 0 to 100"},
      {RS422SIM_PATH,
       {"--log", "/nonexistent/dir/sim.log"},
       1,
       "rs422sim: cannot open log /nonexistent/dir/sim.log: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = runWithStderr(c.program, c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments[0] << "\n" << result.output;
    // An output shorter than expected is handled too: substr then gives all of it and the
    // comparison fails with both texts shown.
    EXPECT_EQ(result.output.substr(0, c.output.size()), c.output) << c.arguments[0];
  }
}

TEST(CommandLineEndToEnd, ListPrintsThisMachinesSerialDevicesAndExitsZero) {
  const CommandResult result = runWithStderr(RS422TEST_PATH, {"--list"});
  EXPECT_EQ(result.status, 0) << result.output;
  std::istringstream lines(result.output);
  // A machine without serial devices prints no line and passes; what is checked then is the
  // status.
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 can match just at the start of the line, so this tests the prefix.
    EXPECT_EQ(line.rfind("/dev/", 0), 0U) << line;  // path, by-id name or "-", driver
  }
}

// Problems are added to `problems`, which must not be null and which the caller clears. A line
// that does not parse still gives an empty record, so the index of a record stays the number of
// its line.
std::vector<JsonValue> logRecords(const std::filesystem::path& path, std::string* problems) {
  std::ifstream in(path, std::ios::binary);
  std::vector<JsonValue> records;
  for (std::string line; std::getline(in, line);) {
    for (char c : line) {
      // Allows the printable ASCII codes 32 to 126. The cast matters where char is signed: a byte
      // above 127 would be negative and the first comparison would miss it.
      if (static_cast<unsigned char>(c) > 126 || static_cast<unsigned char>(c) < 32) {
        *problems += "a raw byte in: " + line + "\n";
      }
    }
    std::string error;
    std::optional<JsonValue> value = rs422::testing::parseJson(line, &error);
    if (!value) *problems += error + ": " + line + "\n";
    records.push_back(value.value_or(JsonValue{}));
  }
  return records;
}

// Reads the number in a field of 7 columns. Leading spaces are skipped, so "     33" gives 33, and
// a blank field gives 0, which lets the counts be added before they have all appeared.
int shownCount(const ScreenCapture& s, int row, int column) {
  std::istringstream in(s.text(row, column, 7));
  int value = 0;
  in >> value;
  return value;
}

TEST_F(EndToEnd, TheLogHoldsOneValidJsonLineForEveryEventWithTheCountsOfTheScreen) {
  sim = std::make_unique<SimulatedController>(
      directory.path(), std::vector<std::string>{"--drop", "10", "--seed", "3"});
  ASSERT_TRUE(sim->started());
  const std::filesystem::path log = directory.path() / "run.log";
  // A fatal failure inside a helper ends just the helper; the wrapper makes it end the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(startShell(
      toolCommandWith({"--log", log.string(), "--expect", "7k2t", sim->link().string()})));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  // The first space runs a single test, which becomes the third record of the log. After "o" the
  // space starts the repeat test.
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  tmux.type("o ");
  ASSERT_TRUE(tmux.waitForScreen(
      [](const ScreenCapture& s) {
        // Passes, failures and attempts without reply together are the attempts. The test is for
        // at least 36, as the screen may step past the exact number between two captures. Each
        // dropped reply costs a full wait, hence the long limit.
        return shownCount(s, 18, 25) + shownCount(s, 19, 25) + shownCount(s, 20, 30) >= 36;
      },
      "three dozen attempts", std::chrono::seconds(40)));
  tmux.type("z");
  ASSERT_TRUE(tmux.waitForText(23, 5, "Pass Rate : "));
  // A copy, since the screen is captured again below and these counts are compared with the log
  // afterwards.
  const ScreenCapture screen = tmux.lastScreen();
  tmux.type("x");
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return !s.contains("Ambrell"); },
                                 "the end of the program"));

  std::string problems;
  std::vector<JsonValue> records;
  // Up to 50 tries 20 ms apart, about 1 s. Each reads the log from its start and clears the
  // problems first, because a line caught half written would otherwise leave an error behind.
  for (int tries = 0; tries < 50; ++tries) {  // the end line follows the screen
    problems.clear();
    records = logRecords(log, &problems);
    if (!records.empty() && records.back()["event"].text == "end") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(problems, "");
  std::map<std::string, int> events;
  std::map<std::string, int> verdicts;
  for (const JsonValue& r : records) {
    ++events[r["event"].text];
    // Counts the verdicts of the repeat test alone; the single test before it would make them one
    // more than the screen shows.
    if (r["test"].text == "repeat") ++verdicts[r["verdict"].text];
  }
  const JsonValue* end = nullptr;
  for (const JsonValue& r : records) {
    // The pointer leads into `records`, which must not change from here on.
    if (r["event"].text == "repeat-end") end = &r;
  }
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(records.front()["event"].text, "start");
  EXPECT_EQ(records.front()["devices"]["COM1"].text, sim->link().string());
  // Given as 7k2t on the command line, and held in upper case by the session.
  EXPECT_EQ(records.front()["settings"]["expect"].text, "7K2T");
  EXPECT_EQ(records.back()["event"].text, "end");
  EXPECT_EQ(records.back()["status"].number, 0);
  EXPECT_EQ(events["on-line"], 1);
  EXPECT_EQ(events["repeat-end"], 1);
  // The order of the records is fixed up to here: the start, going on-line, then the single test.
  EXPECT_EQ(records[1]["received"]["text"].text, ":01");
  EXPECT_EQ(records[2]["test"].text, "single");

  const int passes = shownCount(screen, 18, 25);
  const int failures = shownCount(screen, 19, 25);
  const int noReplies = shownCount(screen, 20, 30);
  EXPECT_EQ((*end)["passes"].number, passes) << screen.dump();
  EXPECT_EQ((*end)["failures"].number, failures);
  EXPECT_EQ((*end)["no_replies"].number, noReplies);
  EXPECT_EQ((*end)["attempts"].number, passes + failures + noReplies);
  EXPECT_EQ(verdicts["pass"], passes);
  EXPECT_EQ(verdicts["fail"], failures);
  EXPECT_EQ(verdicts["no reply"], noReplies);
  // The 1 is the single test, which the counts of the repeat test leave out.
  EXPECT_EQ(events["exchange"], 1 + passes + failures + noReplies);
  EXPECT_GT(noReplies, 0) << "--drop 10 drops some";
  char rate[16];
  // Padded to six characters like the field on the screen: 33 passes in 36 attempts give " 91.67",
  // and a full rate fills it as "100.00".
  std::snprintf(rate, sizeof rate, "%6.2f", (*end)["pass_rate"].number);
  EXPECT_TRUE(screen.hasAt(23, 5, std::string("Pass Rate : ") + rate + " %")) << screen.dump();
  const JsonValue& times = (*end)["response_us"];
  // A failure also has a response time, because a reply did come; an attempt without reply has
  // none.
  EXPECT_EQ(times["count"].number, passes + failures);
  EXPECT_LE(times["min"].number, times["median"].number);
  EXPECT_LE(times["median"].number, times["p99"].number);
  EXPECT_LE(times["p99"].number, times["max"].number);
}

TEST_F(EndToEnd, APortThatFailsShowsItsDeviceAndTheSystemsReasonOnRow22) {
  const std::string missing = (directory.path() / "ttyUSB9").string();
  const std::filesystem::path log = directory.path() / "failure.log";
  ASSERT_NO_FATAL_FAILURE(startShell(toolCommandWith({"--log", log.string(), missing})));
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForText(24, 3, "Wrong Com Port"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(22, 3, missing + ": No such file or directory")) << s.dump();
  EXPECT_TRUE(s.hasAt(25, 3, "Press any key to continue")) << s.dump();
  tmux.type("q");
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  // The line with the device and the reason must be gone once a key was pressed. The screen is
  // asked for again because `s` was taken for the capture before that key.
  EXPECT_EQ(tmux.lastScreen().text(22, 3, 20), std::string(20, ' '));

  std::string problems;
  const std::vector<JsonValue> records = logRecords(log, &problems);
  ASSERT_EQ(problems, "");
  // The start and the failure: the program is still running, so no end line is expected yet.
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[1]["event"].text, "failure");
  EXPECT_EQ(records[1]["number"].number, 68);
  EXPECT_EQ(records[1]["device"].text, missing);
  EXPECT_EQ(records[1]["reason"].text, "No such file or directory");
}

}  // namespace
}  // namespace rs422::e2e
