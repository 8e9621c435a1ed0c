// SPDX-License-Identifier: MIT
// rs422test.exe's command line, exchange log and batch runs under Wine, against rs422sim.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/json_reader.hpp"
#include "wine_end_to_end.hpp"

namespace rs422::e2e {
namespace {

using rs422::testing::JsonValue;

constexpr auto kWineRunLimit = std::chrono::seconds(60);
// 20 exchanges with rs422sim --drop 20 --seed 3 lose some replies.
const std::vector<std::string> kDroppingSimulator = {"--drop", "20", "--seed", "3"};

struct WineRun {
  int status = -1;
  std::string out;
  std::string err;
};

class WineCommandLine : public WineEndToEnd {
 protected:
  // The tool with `arguments` and no console: standard input from /dev/null, standard output
  // and error to a pipe and a file, as a script or a CI job runs it.
  WineRun runWine(const std::vector<std::string>& arguments) {
    const std::filesystem::path err = directory.path() / "stderr.txt";
    const CommandResult result =
        runCommand({"sh", "-c", "exec " + wineInvocation(arguments) + " 2>" + quoted(err.string())},
                   kWineRunLimit);
    return {result.status, result.output, fileText(err)};
  }
};

// Wine hands the C library's text mode through: each line ends in CR LF.
std::string windowsLines(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

std::vector<JsonValue> jsonLines(const std::string& text) {
  std::vector<JsonValue> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string error;
    const std::optional<JsonValue> record = rs422::testing::parseJson(line, &error);
    EXPECT_TRUE(record) << error << "\n" << line;
    if (record) records.push_back(*record);
  }
  return records;
}

TEST_F(WineCommandLine, HelpAndVersionExitZeroAndARefusedArgumentTwoWithItsLine) {
  const WineRun help = runWine({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("rs422test 1.", 0), 0U) << help.out;
  for (const char* part : {"--com1 PATH", "--batch", "--list", "\\\\.\\COM12", "Ctrl+Break",
                           "in place of %RS422_COM1%"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  }

  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--version"}, 0, windowsLines("rs422test 1.0.0\n"), ""},
      {{"--baud", "9601"},
       2,
       "",
       windowsLines("rs422test: --baud 9601: not one of 1200, 2400, 4800, 9600 (see --help)\n")},
      {{"COM3", "COM4"},
       2,
       "",
       windowsLines("rs422test: COM4: unexpected argument (see --help)\n")},
      {{"--batch", "--count", "0"},
       2,
       "",
       windowsLines("rs422test: --count 0: not a whole number from 1 to 9223372036854775807 "
                    "(see --help)\n")},
  };
  for (const auto& c : cases) {
    const WineRun run = runWine(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.front();
    EXPECT_EQ(run.out, c.out) << c.arguments.front();
    EXPECT_EQ(run.err, c.err) << c.arguments.front();
  }
}

TEST_F(WineCommandLine, ThePortAboveCom9ThatTheCommandLineNamesGoesOnLineAndIsLogged) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  pointPort(com1_, {});  // COM1 reaches nothing: only COM12 can answer
  pointPort(com12_, sim->link());
  const std::filesystem::path log = directory.path() / "run.jsonl";
  ASSERT_NO_FATAL_FAILURE(startShell(
      wineCommand({"--com1", "COM12", "--log", "Z:" + log.string(), "--mnemonic", "PV"})));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(17, 28, ":01PV")) << tmux.lastScreen().dump();
  tmux.type("x");
  ASSERT_TRUE(waitForExit("0"));
  EXPECT_EQ(sim->logLinesWith("rx ^BRPV1^Cb"), 1) << fileText(sim->log());

  const std::vector<JsonValue> records = jsonLines(fileText(log));
  ASSERT_EQ(records.size(), 4U) << fileText(log);
  EXPECT_EQ(records[0]["event"].text, "start");
  EXPECT_EQ(records[0]["devices"]["COM1"].text, "\\\\.\\COM12");
  EXPECT_EQ(records[0]["devices"]["COM2"].text, "\\\\.\\COM2");
  EXPECT_EQ(records[1]["event"].text, "on-line");
  EXPECT_EQ(records[1]["device"].text, "\\\\.\\COM12");
  EXPECT_EQ(records[2]["event"].text, "exchange");
  EXPECT_EQ(records[2]["verdict"].text, "pass");
  EXPECT_EQ(records[2]["time"].text.size(), std::string("2026-12-22T18:20:19.123456+01:00").size())
      << records[2]["time"].text;
  EXPECT_EQ(records[3]["event"].text, "end");
  EXPECT_EQ(records[3]["status"].number, 0);
}

TEST_F(WineCommandLine, ABatchRunPrintsItsSummaryAsJsonAndItsStatusFollowsTheMinimum) {
  const auto batch = [this](const std::string& minimum) {
    sim.reset();
    startSimulator(kDroppingSimulator);
    pointPort(com1_, sim->link());
    return runWine(
        {"--batch", "--count", "20", "--expect", "7K2T", "--json", "--min-pass-rate", minimum});
  };
  const WineRun strict = batch("100");
  std::string error;
  const std::optional<JsonValue> summary = rs422::testing::parseJson(strict.out, &error);
  ASSERT_TRUE(summary) << error << "\n" << strict.out << strict.err;
  const JsonValue& s = *summary;
  EXPECT_EQ(strict.err, "") << "no console: no progress line";
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(s["device"].text, "\\\\.\\COM1");
  EXPECT_EQ(s["attempts"].number, 20);
  EXPECT_EQ(s["passes"].number + s["no_replies"].number, 20);
  ASSERT_GT(s["no_replies"].number, 0) << "the simulator's seed drops some replies";
  EXPECT_EQ(strict.status, 1) << "below 100 %";
  EXPECT_EQ(s["status"].number, 1);

  // The same run (the same seed) against the pass rate it reaches, and just above it.
  std::ostringstream reached;
  reached << s["pass_rate"].number;
  const WineRun met = batch(reached.str());
  EXPECT_EQ(met.status, 0) << reached.str() << "\n" << met.out << met.err;
  const WineRun missed = batch(reached.str() + ".000001");
  EXPECT_EQ(missed.status, 1) << reached.str() << "\n" << missed.out << missed.err;
}

// The failure event names the device and the system's reason apart, as on POSIX, both for a
// port that does not open and for one that fails on-line.
TEST_F(WineCommandLine, TheFailureEventGivesTheDeviceAndTheReasonApart) {
  const std::filesystem::path log = directory.path() / "run.jsonl";
  const WineRun run = runWine({"--batch", "--count", "2", "--log", "Z:" + log.string(), "COM2"});
  EXPECT_EQ(run.status, 3) << run.err;
  std::vector<JsonValue> records = jsonLines(fileText(log));
  ASSERT_EQ(records.size(), 3U) << fileText(log);
  EXPECT_EQ(records[1]["event"].text, "failure");
  EXPECT_EQ(records[1]["number"].number, 68);
  EXPECT_EQ(records[1]["words"].text, "Wrong Com Port");
  EXPECT_EQ(records[1]["device"].text, "\\\\.\\COM2");
  EXPECT_EQ(records[1]["reason"].text, "Invalid function") << "no device inside the reason";
  EXPECT_NE(run.err.find("Wrong Com Port (68): \\\\.\\COM2: Invalid function"), std::string::npos)
      << run.err;

  ASSERT_NO_FATAL_FAILURE(startSimulator());
  pointPort(com1_, sim->link());
  const std::filesystem::path lost = directory.path() / "lost.jsonl";
  std::thread stop([this] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    sim.reset();
  });
  const WineRun cut = runWine({"--batch", "--count", "1000", "--log", "Z:" + lost.string()});
  stop.join();
  EXPECT_EQ(cut.status, 3) << cut.err;
  records = jsonLines(fileText(lost));
  ASSERT_GE(records.size(), 3U) << fileText(lost);
  const JsonValue* failure = nullptr;
  for (const JsonValue& r : records) {
    if (r["event"].text == "failure") failure = &r;
  }
  ASSERT_NE(failure, nullptr) << fileText(lost);
  EXPECT_EQ((*failure)["device"].text, "\\\\.\\COM1") << fileText(lost);
  EXPECT_FALSE((*failure)["reason"].text.empty()) << fileText(lost);
  EXPECT_EQ((*failure)["reason"].text.find("COM1"), std::string::npos) << fileText(lost);
}

// Wine does not enforce the share mode: a second copy on COM1 used to break the first one's
// link. Named as "com1:", the port is the same one and is refused.
TEST_F(WineCommandLine, ASecondCopyOnAnOpenPortIsRefusedAndTheFirstGoesOn) {
  ASSERT_NO_FATAL_FAILURE(startWineTool());
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  const WineRun second = runWine({"--batch", "--count", "1", "--com1", "com1:"});
  EXPECT_EQ(second.status, 3) << second.out << second.err;
  EXPECT_NE(second.err.find("Com Port is already opened (55)"), std::string::npos) << second.err;

  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(17, 28, ":01WH7K2T")) << tmux.lastScreen().dump();
  EXPECT_FALSE(tmux.lastScreen().contains("Broken pipe")) << tmux.lastScreen().dump();

  // Off-line, the port is free again.
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  const WineRun after = runWine({"--batch", "--count", "1", "--expect", "7K2T"});
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  tmux.type("x");
  ASSERT_TRUE(waitForExit("0"));
}

// Names that are not ASCII, on the command line and in a config file that is named so too:
// each file is made under its own name, in UTF-8 on this side, and an error names it whole.
TEST_F(WineCommandLine, FilesNamedInUtf8AreWrittenAndReadUnderTheirOwnNames) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  pointPort(com1_, sim->link());
  const std::filesystem::path folder = directory.path();
  const std::string log =
      "\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xC3\xA9.jsonl";  // журнал-é
  const std::string junit = "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82-\xC3\xA9.xml";  // отчёт-é
  const std::string page = "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82-\xC3\xA9.html";  // отчёт-é
  const std::string csv = "\xE6\x95\xB0\xE6\x8D\xAE-\xC3\xA9.csv";                    // 数据-é
  const std::string config =  // настройки
      "\xD0\xBD\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8.ini";
  std::ofstream(folder / config, std::ios::binary)
      << "count = 3\nexpect = 7K2T\ncsv = \"Z:" << (folder / csv).string() << "\"\n";

  const WineRun run =
      runWine({"--batch", "--json", "--config", "Z:" + (folder / config).string(), "--log",
               "Z:" + (folder / log).string(), "--junit", "Z:" + (folder / junit).string(),
               "--report", "Z:" + (folder / page).string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  std::string error;
  const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out, &error);
  ASSERT_TRUE(summary) << error << "\n" << run.out;
  EXPECT_EQ((*summary)["attempts"].number, 3) << "the config file's count";
  EXPECT_EQ((*summary)["passes"].number, 3);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : {log, junit, page, csv, config}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
  const std::vector<JsonValue> records = jsonLines(fileText(folder / log));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front()["event"].text, "start");
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const JsonValue& r) { return r["event"].text == "exchange"; }),
            3);
  const std::string report = fileText(folder / junit);
  EXPECT_NE(report.find("<testsuite"), std::string::npos) << report;
  EXPECT_NE(report.find("Attempts:          3 of 3"), std::string::npos) << report;
  EXPECT_NE(fileText(folder / page).find("<html"), std::string::npos);
  const std::string rows = fileText(folder / csv);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << "a heading and 3 exchanges\n" << rows;

  // rs422report.exe, beside the tool, reads the log and writes its page by such names too.
  const std::string pageOfLog = "\xE6\x97\xA5\xE5\xBF\x97.html";  // 日志
  const CommandResult reported = runCommand(
      {"env", "WINEPREFIX=" + prefix_, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", wine_,
       (std::filesystem::path(exe_).parent_path() / "rs422report.exe").string(), "-o",
       "Z:" + (folder / pageOfLog).string(), "Z:" + (folder / log).string()},
      kWineRunLimit);
  EXPECT_EQ(reported.status, 0) << reported.output;
  EXPECT_NE(fileText(folder / pageOfLog).find("<html"), std::string::npos);

  // Standard error to a file takes the bytes as they are: the name in UTF-8.
  const std::string missing = "Z:/nonexistent/" + log;
  const WineRun refused = runWine({"--batch", "--log", missing});
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_NE(refused.err.find(missing + ": No such file or directory"), std::string::npos)
      << refused.err;
}

// On a console both programs show a name that they quote in its own letters.
TEST_F(WineCommandLine, AConsoleShowsTheNamesInTheMessagesAsTheyAreSpelled) {
  const std::string missing = "Z:/nonexistent/\xD0\xBD\xD0\xB5\xD1\x82-\xC3\xA9.jsonl";  // нет-é
  const std::string report =
      (std::filesystem::path(exe_).parent_path() / "rs422report.exe").string();
  ASSERT_TRUE(tmux.start(wineInvocation({"--batch", "--log", missing}) +
                         "; echo EXIT=$?; env WINEPREFIX=" + e2e::quoted(prefix_) +
                         " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= " + e2e::quoted(wine_) +
                         " " + e2e::quoted(report) + " -o Z:/nonexistent/x.html " +
                         e2e::quoted(missing) + "; echo REPORT=$?; sleep 30"));
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("REPORT="); },
                                 "both programs ended"));
  const ScreenCapture& screen = tmux.lastScreen();
  EXPECT_TRUE(screen.contains("rs422test: --log " + missing + ": No such file or directory"))
      << screen.dump();
  EXPECT_TRUE(screen.contains("EXIT=2")) << screen.dump();
  EXPECT_TRUE(screen.contains("rs422report: " + missing + ": No such file or directory"))
      << screen.dump();
  EXPECT_TRUE(screen.contains("REPORT=1")) << screen.dump();
}

// A batch run in the pane that has passed a few exchanges, with the simulator then paused
// long enough for the attempt in flight to be one that gets no reply.
// A batch run in the pane, its summary to a file, that has passed a few exchanges; the
// simulator then paused long enough for the attempt in flight to be one without a reply.
class WineBatchInterrupted : public WineEndToEnd {
 protected:
  void startAndSilence() {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    pointPort(com1_, sim->link());
    ASSERT_TRUE(
        tmux.start(wineInvocation({"--batch", "--count", "1000", "--expect", "7K2T", "--log",
                                   "Z:" + log().string(), "--junit", "Z:" + report().string()}) +
                   " >" + quoted(summary().string()) + "; echo EXIT=$?; sleep 30"));
    ASSERT_TRUE(tmux.waitForScreen(
        [](const ScreenCapture& s) {
          const std::string line = s.row(1);
          const std::size_t at = line.find("  pass ");
          return at != std::string::npos && std::stoi(line.substr(at + 7)) >= 3;
        },
        "3 passes on the progress line", std::chrono::seconds(30)));
    sim->pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // 3 exchanges' time
  }
  void TearDown() override {
    if (sim) sim->resume();
  }
  std::filesystem::path summary() const { return directory.path() / "summary.txt"; }
  std::filesystem::path log() const { return directory.path() / "run.jsonl"; }
  std::filesystem::path report() const { return directory.path() / "run.xml"; }
};

TEST_F(WineBatchInterrupted, CtrlCEndsTheRunAfterTheExchangeInFlightWithItsSummary) {
  ASSERT_NO_FATAL_FAILURE(startAndSilence());
  tmux.press("C-c");
  ASSERT_TRUE(waitForExit("130"));
  EXPECT_TRUE(tmux.lastScreen().contains("rs422test: stopped by signal 2 after"))
      << tmux.lastScreen().dump();
  const std::string text = fileText(summary());
  EXPECT_EQ(text.rfind("rs422test batch run: stopped by signal 2\r\n", 0), 0U) << text;
  EXPECT_NE(text.find("No replies:        1\r\n"), std::string::npos)
      << "the reply wait ran to its end\n"
      << text;
}

// As on POSIX: the wait in flight ends at once, and the run still writes its summary, the
// JUnit report (in error, "stopped") and the log's end.
TEST_F(WineBatchInterrupted, ASecondCtrlCEndsTheRunAtOnceWithItsRecordsWhole) {
  ASSERT_NO_FATAL_FAILURE(startAndSilence());
  tmux.press("C-c");
  tmux.press("C-c");
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForExit("130"));
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1500))
      << "before the reply wait of 2 s ends";
  const std::string text = fileText(summary());
  EXPECT_EQ(text.rfind("rs422test batch run: stopped by signal 2\r\n", 0), 0U) << text;
  EXPECT_NE(fileText(report()).find("<error type=\"stopped\""), std::string::npos)
      << fileText(report());
  const std::vector<JsonValue> records = jsonLines(fileText(log()));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back()["event"].text, "end") << fileText(log());
  EXPECT_EQ(records.back()["status"].number, 130) << fileText(log());
}

}  // namespace
}  // namespace rs422::e2e
