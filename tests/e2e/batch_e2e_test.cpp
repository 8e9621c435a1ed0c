// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/json_reader.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using rs422::testing::JsonValue;

// Enough attempts for rs422sim --drop 10 --seed 3 to drop some replies.
constexpr int kAttempts = 25;
// The fixed seed makes the drops repeat from run to run. The expected pass rate of 92 % rests on
// these arguments together with kAttempts, so a change to either needs that figure worked out
// again.
const std::vector<std::string> kDroppingSimulator = {"--drop", "10", "--seed", "3"};

using testing::fileText;

struct BatchResult {
  int status = -1;
  std::string out;
  std::string err;
};

// rs422test --batch on `device` with `arguments`, standard error to a file of `directory`.
BatchResult runBatch(const std::filesystem::path& directory, const std::string& device,
                     const std::vector<std::string>& arguments) {
  // The name is fixed, so a second run in the same directory overwrites the first one's errors.
  // They are read back before runBatch returns.
  const std::filesystem::path err = directory / "stderr.txt";
  // With `exec` the program takes the place of the shell, so the status is its own. The single
  // quotes keep spaces in paths and arguments together, but an argument that holds a single quote
  // itself cannot be passed this way.
  std::string command = std::string("exec '") + RS422TEST_PATH + "' --batch";
  for (const std::string& a : arguments) command += " '" + a + "'";
  // Standard error goes to a file to keep `out` pure: the tests parse the whole of it as one JSON
  // value.
  command += " '" + device + "' 2>'" + err.string() + "'";
  const CommandResult result = runCommand({"sh", "-c", command}, std::chrono::seconds(60));
  return {result.status, result.output, fileText(err)};
}

// The figures of the simulator's summary line, by name: "summary: 26 messages, ...".
std::map<std::string, long> simulatorSummary(const std::filesystem::path& log) {
  const std::string text = fileText(log);
  std::map<std::string, long> figures;
  // The search runs from the end, so the last summary in the log counts. A log without one gives
  // an empty map, which the caller has to test before it uses at().
  const std::size_t at = text.rfind("summary: ");
  if (at == std::string::npos) return figures;
  // Without a newline after the summary, find gives npos and the length becomes huge; substr then
  // stops at the end of the text.
  const std::string line = text.substr(at, text.find('\n', at) - at);
  // A number, a space and a name of lower-case letters and spaces, up to a comma or the end of the
  // line. "26 messages," stores 26 under "messages".
  const std::regex figure("([0-9]+) ([a-z ]+?)(,|$)");
  for (std::sregex_iterator i(line.begin(), line.end(), figure), end; i != end; ++i) {
    figures[(*i)[2]] = std::stol((*i)[1]);
  }
  return figures;
}

bool xmllintAvailable() {
  return runCommand({"sh", "-c", "command -v xmllint"}).status == 0;
}

// The sample config file of the tree, as the README runs it.
TEST(BatchEndToEnd, TheSampleConfigFileRunsABatch) {
  // Three steps up from this source file: tests/e2e, then tests, then the root of the tree, where
  // examples lies. The test therefore needs the source tree at the place where it was compiled.
  const std::filesystem::path sample =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" /
      "bench.ini";
  ASSERT_TRUE(std::filesystem::is_regular_file(sample)) << sample;
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  const BatchResult run =
      runBatch(directory.path(), sim.link().string(), {"--config", sample.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The port keeps its name COM1 in the report while the device behind it is the simulator's link.
  // These texts, spaces included, must follow the sample file's settings: a change to its count or
  // minimum rate breaks the checks below.
  EXPECT_NE(run.out.find("Port:              COM1:9600,N,8,1,RS,LF on " + sim.link().string()),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Expected reply:    :01WH7K2T\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Attempts:          25 of 25 in "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("at least the minimum of 95 %"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "") << "the file gives the expected data";
}

// rs422sim --drop 50 --seed 5 drops its first answer, to the first initialization message.
TEST(BatchEndToEnd, AFirstInitializationAnswerDroppedGoesOnLineAtTheSecondTry) {
  const TemporaryDirectory directory;
  auto sim = std::make_unique<SimulatedController>(
      directory.path(), std::vector<std::string>{"--drop", "50", "--seed", "5"});
  ASSERT_TRUE(sim->started());
  const std::filesystem::path log = directory.path() / "run.jsonl";
  // A minimum of 0 takes the pass rate out of the exit status: the simulator drops about half of
  // its answers, and the status here should speak for going on-line.
  const BatchResult run = runBatch(directory.path(), sim->link().string(),
                                   {"--count", "3", "--expect", "7K2T", "--min-pass-rate", "0",
                                    "--json", "--log", log.string()});
  // The path is copied first because the next line destroys the simulator, which ends it and
  // completes its log.
  const std::filesystem::path simLog = sim->log();
  sim.reset();
  std::string error;
  const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out, &error);
  ASSERT_TRUE(summary) << error << "\n" << run.out << run.err;
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ((*summary)["outcome"].text, "completed");
  EXPECT_EQ((*summary)["on_line_tries"].number, 2);
  EXPECT_EQ((*summary)["attempts"].number, 3);
  // The first try waits out its limit of 2 s before the second is sent, so a shorter time would
  // mean that the second try did not wait.
  EXPECT_GT((*summary)["on_line_seconds"].number, 2.0) << "the first try waited its limit";
  // Both tries in the log; the simulator dropped the first answer.
  std::istringstream lines(fileText(log));
  std::vector<bool> answered;
  for (std::string line; std::getline(lines, line);) {
    const std::optional<JsonValue> record = rs422::testing::parseJson(line, &error);
    ASSERT_TRUE(record) << error << "\n" << line;
    if ((*record)["event"].text == "on-line") answered.push_back((*record)["answered"].boolean);
  }
  // Comparing the whole list checks the number of tries and their order together: one unanswered,
  // then one answered.
  EXPECT_EQ(answered, (std::vector<bool>{false, true}));
  const std::string simText = fileText(simLog);
  const std::size_t firstInit = simText.find("rx ^D^B01^E^Cb -> dropped :01");
  EXPECT_NE(firstInit, std::string::npos) << simText;
  // The search starts at the dropped answer, so an answer sent before it would not satisfy the
  // check. If the dropped one was not found, starting at npos makes this check fail as well.
  EXPECT_NE(simText.find("rx ^D^B01^E^Cb -> tx :01", firstInit), std::string::npos) << simText;
}

TEST(BatchEndToEnd, ARunsCountsEqualTheSimulatorsSummaryAndItsReportsParse) {
  const TemporaryDirectory directory;
  auto sim = std::make_unique<SimulatedController>(directory.path(), kDroppingSimulator);
  ASSERT_TRUE(sim->started());
  const std::filesystem::path junit = directory.path() / "report.xml";
  const std::filesystem::path log = directory.path() / "run.jsonl";
  const BatchResult run = runBatch(directory.path(), sim->link().string(),
                                   {"--count", std::to_string(kAttempts), "--expect", "7K2T",
                                    "--json", "--junit", junit.string(), "--log", log.string()});
  const std::filesystem::path simLog = sim->log();
  sim.reset();  // the simulator writes its summary as it ends

  std::string error;
  const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out, &error);
  ASSERT_TRUE(summary) << error << "\n" << run.out;
  const JsonValue& s = *summary;
  // No minimum rate is given, so one dropped reply is enough for status 1.
  EXPECT_EQ(run.status, 1) << "replies were dropped: below 100 %\n" << run.out << run.err;
  EXPECT_EQ(run.err, "") << "no terminal: no progress line";
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(s["attempts"].number, kAttempts);
  EXPECT_GT(s["no_replies"].number, 0);

  const std::map<std::string, long> simulated = simulatorSummary(simLog);
  ASSERT_FALSE(simulated.empty()) << fileText(simLog);
  // The simulator counts the initialization and its answer too.
  EXPECT_EQ(simulated.at("messages"), s["attempts"].number + 1);
  EXPECT_EQ(simulated.at("replies"), s["passes"].number + s["failures"].number + 1);
  // This equality also shows that the answer to the initialization was not among the dropped ones,
  // since that would count at the simulator but not as an attempt without reply.
  EXPECT_EQ(simulated.at("dropped"), s["no_replies"].number);
  EXPECT_EQ(s["failures"].number, 0);
  // An attempt without a reply has no response time, and there are no failures here, so the count
  // of times equals the passes.
  EXPECT_EQ(s["response_us"]["count"].number, s["passes"].number);

  // The log: a valid JSON line for every exchange, the run's end last.
  std::istringstream lines(fileText(log));
  int exchanges = 0;
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    const std::optional<JsonValue> record = rs422::testing::parseJson(line, &error);
    ASSERT_TRUE(record) << error << "\n" << line;
    if ((*record)["event"].text == "exchange") ++exchanges;
    // Overwritten by each line, so after the loop it holds the event of the last one.
    last = (*record)["event"].text;
  }
  EXPECT_EQ(exchanges, kAttempts);
  EXPECT_EQ(last, "end");

  // The JUnit report: well-formed XML that fails its one case.
  const std::string report = fileText(junit);
  // A rate below the minimum is a failure, not an error; a run stopped by a signal is reported as
  // an error instead.
  EXPECT_NE(report.find("failures=\"1\" errors=\"0\""), std::string::npos) << report;
  // A machine without xmllint fails the test rather than skipping the check of the XML.
  ASSERT_TRUE(xmllintAvailable()) << "xmllint (libxml2-utils, installed by .ci/run) checks it";
  const CommandResult lint = runCommand({"xmllint", "--noout", junit.string()});
  EXPECT_EQ(lint.status, 0) << report;
}

TEST(BatchEndToEnd, TheExitStatusFollowsTheMinimumPassRate) {
  // The same seed drops the same replies: the pass rate of every run below is the same.
  double passRate = -1;
  // The order matters: the first run measures the pass rate that the second uses as its minimum.
  // The three cases sit around 92 %: a minimum of 100 fails, exactly 92.00 passes, and 92.01 fails
  // by the smallest step of two decimals.
  const struct {
    const char* minimum;  // nullptr: the one the first run found
    int status;
  } runs[] = {{"100", 1}, {nullptr, 0}, {"92.01", 1}};
  for (const auto& r : runs) {
    const TemporaryDirectory directory;
    SimulatedController sim(directory.path(), kDroppingSimulator);
    ASSERT_TRUE(sim.started());
    char minimum[32];
    // In the first run this prints the -1 that means "not measured yet", but that run takes its
    // own "100" and the text stays unused.
    std::snprintf(minimum, sizeof minimum, "%.2f", passRate);
    const BatchResult run =
        runBatch(directory.path(), sim.link().string(),
                 {"--count", std::to_string(kAttempts), "--expect", "7K2T", "--json",
                  "--min-pass-rate", r.minimum != nullptr ? r.minimum : minimum});
    const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out);
    ASSERT_TRUE(summary) << run.out << run.err;
    EXPECT_EQ(run.status, r.status) << "minimum " << (r.minimum ? r.minimum : minimum) << "\n"
                                    << run.out;
    if (passRate < 0) passRate = (*summary)["pass_rate"].number;
    // In the first run this compares the rate with itself; from the second on it checks that the
    // same seed gave the same drops.
    EXPECT_EQ((*summary)["pass_rate"].number, passRate);
  }
  // 23 replies to 25 attempts are 92 %.
  EXPECT_EQ(passRate, 92.0) << "rs422sim --drop 10 --seed 3 drops 2 of the first 25 replies";
}

TEST(BatchEndToEnd, APortThatCannotBeOpenedExitsThreeWithTheDeviceAndTheReason) {
  const TemporaryDirectory directory;
  const std::string missing = (directory.path() / "no-such-device").string();
  const BatchResult run = runBatch(directory.path(), missing, {"--count", "3"});
  // A link that fails has its own status, apart from 1 for a rate below the minimum and 2 for
  // refused arguments. The report still goes to standard output.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(missing + ": No such file or directory"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("rs422test batch run: link failed"), std::string::npos) << run.out;
}

// rs422test --batch as a child that a test can signal: standard output and error to files.
class BatchProcess {
 public:
  BatchProcess(const std::filesystem::path& directory, std::vector<std::string> arguments)
      : out_(directory / "stdout.txt"), err_(directory / "stderr.txt") {
    arguments.insert(arguments.begin(), {RS422TEST_PATH, "--batch"});
    // The pointers lead into `arguments`, which must not change after this line. They are made
    // before the fork so that the child has nothing to allocate: it goes straight through open,
    // dup2 and execv.
    std::vector<char*> argv = rs422::testing::argumentPointers(arguments);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The child must not share the terminal of whoever runs the tests, so its input is
      // /dev/null.
      const int in = open("/dev/null", O_RDONLY);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      dup2(in, STDIN_FILENO);
      execv(argv[0], argv.data());
      // Reached just when execv fails. _exit leaves out the exit handlers and the flushing of
      // buffers that the child copied from the test program; 127 is the shell's status for a
      // command it cannot run.
      _exit(127);
    }
  }
  ~BatchProcess() {
    // An ASSERT that fails leaves the test with the child still running, so it is killed and
    // reaped here. Once waitFor has reaped it, its pid may belong to another process and must not
    // be signalled.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BatchProcess(const BatchProcess&) = delete;
  BatchProcess& operator=(const BatchProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int number) const {
    if (pid_ > 0) kill(pid_, number);  // never -1: that would signal every process
  }
  // The wait status once the program has ended, within `limit`; nothing before.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      // With WNOHANG the call gives 0 while the child runs and its pid once it has ended. That
      // reaps the child, so the status can be had once: a later call waits out its limit and
      // returns nothing.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      // The clock is read after the look at the child, so even a limit of zero looks once.
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string out() const { return fileText(out_); }
  std::string err() const { return fileText(err_); }

 private:
  std::filesystem::path out_;
  std::filesystem::path err_;
  // Stays -1 until the fork, and is -1 again when the fork fails; the methods that use it test for
  // a value above 0.
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Waits until the exchange log of a run holds `exchanges` exchange lines.
bool waitForExchanges(const std::filesystem::path& log, int exchanges) {
  // Gives up after 10 s. Every round reads the log again from its start, and more exchanges than
  // asked for also count, since the run goes on between two looks.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = fileText(log);
    int seen = 0;
    for (std::size_t at = 0; (at = text.find("\"event\":\"exchange\"", at)) != std::string::npos;
         ++at) {
      ++seen;
    }
    if (seen >= exchanges) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Sends `signal` to the run and waits up to 5 s for its end: its status (none when it did not
// end) and the seconds from the signal to the end.
struct SignalledEnd {
  std::optional<int> status;
  double after = 0.0;
};
SignalledEnd signalAndAwaitEnd(BatchProcess& run, int signal) {
  // Taken before the signal is sent, so the time covers delivery and ending, plus up to about 5 ms
  // from the polling in waitFor.
  const auto signalled = std::chrono::steady_clock::now();
  run.signal(signal);
  SignalledEnd end;
  end.status = run.waitFor(std::chrono::seconds(5));
  end.after = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  return end;
}

// Going on-line is no exchange to finish: a first signal while the answer to the
// initialization is awaited ends that wait at once, not at the end of its 2 s limit.
TEST(BatchEndToEnd, ASignalWhileGoingOnLineEndsTheWaitForTheAnswerAtOnce) {
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {"--address", "02"});  // silent to address 01
  ASSERT_TRUE(sim.started());
  BatchProcess run(directory.path(),
                   {"--count", "10", "--expect", "7K2T", "--json", sim.link().string()});
  ASSERT_TRUE(run.started());
  // Waits up to 500 times 10 ms, about 5 s, until the simulator has logged the initialization. A
  // signal sent earlier could hit the program while it is still starting.
  for (int i = 0; i < 500 && sim.logLinesWith(" rx ") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(sim.logLinesWith(" rx "), 1) << "the initialization was not sent";
  // The signal should fall well inside the wait for the answer: 0.2 s in, about 1.8 s of the limit
  // are left. An end within 0.5 s therefore cannot come from the limit running out.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const SignalledEnd end = signalAndAwaitEnd(run, SIGTERM);
  ASSERT_TRUE(end.status) << "the run did not end";
  // 128 plus the number of the signal, as shells report it: SIGTERM is 15, which gives 143. The
  // program exits by itself with this status, so WIFEXITED holds rather than WIFSIGNALED.
  EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == 143) << *end.status;
  EXPECT_LT(end.after, 0.5) << "the wait for the answer ran on";
  const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out());
  ASSERT_TRUE(summary) << run.out();
  EXPECT_EQ((*summary)["outcome"].text, "stopped");
  // The signal must not lead to a second try.
  EXPECT_EQ((*summary)["on_line_tries"].number, 1);
}

TEST(BatchEndToEnd, AFirstSignalLetsTheExchangeInFlightEndAndASecondEndsAtOnce) {
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  const std::filesystem::path log = directory.path() / "run.jsonl";
  {
    BatchProcess run(directory.path(), {"--count", "1000", "--expect", "7K2T", "--json", "--log",
                                        log.string(), sim.link().string()});
    ASSERT_TRUE(run.started());
    // Two logged exchanges show that the run is on-line and repeating, so the pause below hits an
    // exchange and not the initialization.
    ASSERT_TRUE(waitForExchanges(log, 2));
    sim.pause();  // from the next exchange on, each waits out the 2 s reply limit
    // Time for the next exchange to be sent and to start waiting. The signal then comes at most
    // about 0.4 s into a wait of 2 s, which leaves some 1.6 s and explains the bound of 1.0 s
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const SignalledEnd end = signalAndAwaitEnd(run, SIGINT);
    ASSERT_TRUE(end.status) << "the run did not end";
    // SIGINT is 2, so the status is 128 + 2 = 130.
    EXPECT_TRUE(WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == 130) << *end.status;
    EXPECT_GT(end.after, 1.0) << "the reply wait in flight was cut short";
    const std::optional<JsonValue> summary = rs422::testing::parseJson(run.out());
    ASSERT_TRUE(summary) << run.out();
    EXPECT_EQ((*summary)["outcome"].text, "stopped");
    // The exchange that was allowed to finish is counted, as one without a reply.
    EXPECT_GE((*summary)["no_replies"].number, 1);
    EXPECT_NE(run.err().find("rs422test: stopped by signal 2 after "), std::string::npos)
        << run.err();
    // The second run needs an answer to its initialization from the same simulator.
    sim.resume();
  }
  const std::filesystem::path secondLog = directory.path() / "second.jsonl";
  const std::filesystem::path report = directory.path() / "second.xml";
  BatchProcess run(directory.path(),
                   {"--count", "1000", "--expect", "7K2T", "--log", secondLog.string(), "--junit",
                    report.string(), sim.link().string()});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForExchanges(secondLog, 1));
  sim.pause();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  run.signal(SIGINT);
  // The first signal has to be handled before the second is sent, since two pending signals of the
  // same number merge into one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  run.signal(SIGINT);
  // By now about 0.5 s of the 2 s reply wait has passed, so waiting it out would take some 1.5 s
  // more. An end within 500 ms has to come from the second signal.
  const std::optional<int> status = run.waitFor(std::chrono::milliseconds(500));
  ASSERT_TRUE(status) << "a second SIGINT ends the run at once";
  // ... and still leaves its records whole: the report in error, the log's end.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << *status;
  EXPECT_NE(fileText(report).find("<error type=\"stopped\""), std::string::npos)
      << fileText(report);
  EXPECT_NE(fileText(secondLog).find("{\"event\":\"end\""), std::string::npos);
  EXPECT_NE(fileText(secondLog).find("\"status\":130"), std::string::npos);
  sim.resume();
}

}  // namespace
}  // namespace rs422::e2e
