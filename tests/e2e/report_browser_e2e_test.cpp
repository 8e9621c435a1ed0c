// SPDX-License-Identifier: MIT
// rs422report's pages opened in headless Chromium: no error on the page's console, and every
// plot drawn with as many points or buckets as the log itself says, read from dygraphs' own
// objects. RS422_REPORT_SCREENSHOT=FILE also keeps a picture of the two-run report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/devtools_browser.hpp"
#include "support/synthetic_log.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;
using testing::DevToolsBrowser;
using testing::JsonValue;
using testing::SyntheticRun;

// What the log itself says of each run: its exchanges and the replies among them. A run
// ends at its repeat-end; the single tests of a session make one run, counted at the end.
struct LoggedRun {
  std::uint64_t exchanges = 0;
  std::uint64_t replies = 0;
};

std::vector<LoggedRun> runsInLog(const std::string& path) {
  std::vector<LoggedRun> runs;
  LoggedRun open;
  LoggedRun singles;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    const bool single = line.find("\"test\":\"single\"") != std::string::npos;
    if (line.find("\"event\":\"exchange\"") != std::string::npos) {
      LoggedRun& run = single ? singles : open;
      ++run.exchanges;
      if (line.find("\"response_us\":null") == std::string::npos) ++run.replies;
    } else if (line.find("\"event\":\"repeat-end\"") != std::string::npos) {
      runs.push_back(open);
      open = {};
    }
  }
  if (singles.exchanges > 0) runs.insert(runs.begin(), singles);  // the form's first test
  return runs;
}

// The buckets of a run of n exchanges: ceil(n / k), k the least power of two that makes it
// at most 512.
std::uint64_t bucketsOf(std::uint64_t n) {
  std::uint64_t k = 1;
  while ((n + k - 1) / k > 512) k *= 2;
  return (n + k - 1) / k;
}

class ReportInBrowser : public ::testing::Test {
 protected:
  std::string writeLog(const std::string& name, const std::vector<SyntheticRun>& runs,
                       const LocalTime& start) {
    const std::string path = (directory_.path() / name).string();
    // A full disk names itself here, rather than as a run that is missing from the log.
    if (const std::optional<std::string> failed =
            testing::writeSyntheticLogFile(path, runs, start)) {
      ADD_FAILURE() << "writing " << *failed;
    }
    return path;
  }

  // rs422report on the logs; the page's path.
  std::string report(const std::vector<std::string>& logs) {
    const std::string page = (directory_.path() / "report.html").string();
    std::vector<std::string> arguments = {RS422REPORT_PATH};
    arguments.insert(arguments.end(), logs.begin(), logs.end());
    arguments.insert(arguments.end(), {"-o", page});
    std::vector<char*> argv = testing::argumentPointers(arguments);
    const pid_t pid = fork();
    if (pid == 0) {
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
      usleep(10'000);
    }
    if (std::chrono::steady_clock::now() >= deadline) testing::reapOrKill(pid, 0ms);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "rs422report: " << status;
    return page;
  }

  // Opens the page and checks every plot against the runs that the logs hold.
  void checkPage(const std::string& page, const std::vector<LoggedRun>& runs,
                 const char* screenshot = nullptr) {
    std::string error;
    std::unique_ptr<DevToolsBrowser> browser =
        DevToolsBrowser::start((directory_.path() / "profile").string(), error);
    ASSERT_TRUE(browser) << error;
    ASSERT_TRUE(browser->open("file://" + page, 60s, error)) << error;
    const std::optional<JsonValue> drawn = browser->evaluate(R"(
      (function () {
        var r = window.rs422report, h = r.histogram, sums = [];
        for (var c = 1; h && c < h.numColumns(); ++c) {
          var sum = 0;
          for (var row = 0; row < h.numRows(); ++row) sum += h.getValue(row, c) || 0;
          sums.push(sum);
        }
        return {
          time: r.time.map(function (g) { return g.numRows(); }),
          passRate: r.passRate.map(function (g) { return g.numRows(); }),
          histogramColumns: h ? h.numColumns() : 0,
          histogramRows: h ? h.numRows() : 0,
          histogramSums: sums
        };
      })())",
                                                             30s, error);
    for (const std::string& trouble : browser->errors()) ADD_FAILURE() << trouble;
    const std::size_t reported = browser->errors().size();
    ASSERT_TRUE(drawn) << error;
    const JsonValue& d = *drawn;
    ASSERT_EQ(d["time"].items.size(), runs.size());
    ASSERT_EQ(d["passRate"].items.size(), runs.size());
    ASSERT_EQ(d["histogramSums"].items.size(), runs.size());
    EXPECT_EQ(d["histogramColumns"].number, static_cast<double>(runs.size() + 1));
    EXPECT_GT(d["histogramRows"].number, 1.0);
    EXPECT_LE(d["histogramRows"].number, 40.0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto buckets = static_cast<double>(bucketsOf(runs[i].exchanges));
      EXPECT_EQ(d["time"].items[i].number, buckets) << "run " << i + 1;
      EXPECT_EQ(d["passRate"].items[i].number, buckets) << "run " << i + 1;
      EXPECT_EQ(d["histogramSums"].items[i].number, static_cast<double>(runs[i].replies))
          << "run " << i + 1;
    }
    if (screenshot != nullptr) {
      EXPECT_TRUE(browser->screenshot(screenshot, 30s, error)) << error;
    }
    for (std::size_t i = reported; i < browser->errors().size(); ++i) {
      ADD_FAILURE() << browser->errors()[i];
    }
  }

  testing::TemporaryDirectory directory_{"rs422report"};
};

TEST_F(ReportInBrowser, OneFormLogWithSingleTestsAndTwoRepeatedTests) {
  const std::string log = writeLog(
      "form.jsonl", {{TestKind::single, 4}, {TestKind::repeat, 300}, {TestKind::repeat, 2000}},
      LocalTime{2026, 12, 22, 9, 30, 0, 0, 3600});
  const std::vector<LoggedRun> runs = runsInLog(log);
  ASSERT_EQ(runs.size(), 3U);
  checkPage(report({log}), runs);
}

TEST_F(ReportInBrowser, TwoLogsSideBySide) {
  const std::string lastWeek = writeLog("last-week.jsonl", {{TestKind::batch, 400}},
                                        LocalTime{2026, 12, 15, 22, 0, 0, 0, 3600});
  const std::string tonight = writeLog("tonight.jsonl", {{TestKind::batch, 5000}},
                                       LocalTime{2026, 12, 22, 22, 0, 0, 0, 3600});
  std::vector<LoggedRun> runs = runsInLog(lastWeek);
  for (const LoggedRun& run : runsInLog(tonight)) runs.push_back(run);
  ASSERT_EQ(runs.size(), 2U);
  checkPage(report({lastWeek, tonight}), runs, std::getenv("RS422_REPORT_SCREENSHOT"));
}

TEST_F(ReportInBrowser, AMillionExchanges) {
  const std::string log = writeLog("million.jsonl", {{TestKind::batch, 1'000'000}},
                                   LocalTime{2026, 12, 20, 18, 0, 0, 0, -18000});
  const std::vector<LoggedRun> runs = runsInLog(log);
  ASSERT_EQ(runs.size(), 1U);
  ASSERT_EQ(runs[0].exchanges, 1'000'000U);
  const std::string page = report({log});
  EXPECT_LT(std::filesystem::file_size(page), 2U * 1024 * 1024);
  checkPage(page, runs);
}

}  // namespace
}  // namespace rs422
