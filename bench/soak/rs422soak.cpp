// SPDX-License-Identifier: MIT
// rs422soak: one repeated test of 30000 attempts by the real rs422test against rs422sim at
// 9600 baud with dropped, garbled and split replies. Checks that the counts add up and match
// the simulator's own summary, that the tool's memory stays flat and its processor use low.
// Takes about an hour; `--attempts N` stops the test after N attempts for a short try.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_processes.hpp"
#include "soak_tally.hpp"
#include "support/simulator_process.hpp"
#include "support/temporary_directory.hpp"

namespace rs422::soak {
namespace {

using bench::Clock;
using bench::ToolOnPty;
using bench::VtScreen;
using std::chrono::milliseconds;

constexpr long kFullRun = 30000;
// The faults: every reply in two halves 20 ms apart (well inside the 0.1 s settling time),
// 0.5 % of replies dropped, 1 % with one bit flipped.
const std::vector<std::string> kSimFlags{"--baud", "9600",     "--seed", "422",     "--drop",
                                         "0.5",    "--garble", "1",      "--split", "20"};
// Memory after the first attempts may grow by this much at most by the end.
constexpr long kMemorySlackKb = 128;
// The tool sleeps in every wait; over the run it may use this share of one core at most.
constexpr double kHighestCpuShare = 0.05;
constexpr auto kSampleEvery = std::chrono::seconds(30);
constexpr long kWarmUpAttempts = 500;

struct Sample {
  double seconds;
  long attempts;
  long residentKb;
  double cpuSeconds;
};

long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long shownCount(const VtScreen& s, int row, int column) {
  std::istringstream in(s.text(row, column, 7));
  long value = 0;
  in >> value;
  return value;
}

ToolCounts countsShown(const VtScreen& s) {
  return {shownCount(s, 18, 25), shownCount(s, 19, 25), shownCount(s, 20, 30)};
}

bool passRateShown(const VtScreen& s) {
  return s.hasAt(23, 5, "Pass Rate : ");
}

bool fail(const char* what, const ToolOnPty& tool) {
  std::fprintf(stderr, "rs422soak: %s; the screen:\n%s", what, tool.screen().dump().c_str());
  return false;
}

// Repeat mode, expected data 7K2T (the read of WH), on-line; a dropped answer to the
// initialization leaves the link off-line, so "7" is tried again.
bool prepare(ToolOnPty& tool) {
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, " Off-Line"); })) {
    return fail("no form", tool);
  }
  tool.type("o");
  tool.type("r7K2T\r");
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(12, 29, "7K2T"); })) {
    return fail("no expected data", tool);
  }
  for (int tries = 0; tries < 5; ++tries) {
    tool.type("7");
    if (tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); },
                     milliseconds(4000))) {
      tool.drain(milliseconds(100));
      return true;
    }
  }
  return fail("not on-line", tool);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

struct RunResult {
  ToolCounts counts;
  std::vector<Sample> samples;
  double seconds = 0.0;
  double simCpuSeconds = 0.0;
  std::string log;
};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the repeated test to its end, or stops it with a key once `stopAfter` attempts show.
bool runRepeat(const std::string& directory, long stopAfter, RunResult& result) {
  std::filesystem::path logPath;
  {
    testing::SimulatorProcess sim(RS422SIM_PATH, directory, kSimFlags);
    if (!sim.started()) {
      std::fprintf(stderr, "rs422soak: rs422sim did not start\n");
      return false;
    }
    logPath = sim.log();
    ToolOnPty tool(sim.link());
    if (!prepare(tool)) return false;
    const Clock::time_point start = Clock::now();
    const double cpuBefore = bench::cpuSeconds(tool.pid());
    tool.type(" ");
    bool stopped = false;
    // The key is read at the start of an attempt, and the screen shows an attempt's counts
    // as it ends, when the next one has polled already: typed when N - 2 attempts show, the
    // key is read at the start of attempt N, which is the last.
    const auto sampleOrStop = [&stopped, stopAfter](const VtScreen& s) {
      return passRateShown(s) || (!stopped && countsShown(s).total() >= stopAfter - 2);
    };
    for (;;) {
      tool.waitFor(sampleOrStop, kSampleEvery);
      const bool ended = passRateShown(tool.screen());
      const ToolCounts now = countsShown(tool.screen());
      result.samples.push_back(Sample{secondsSince(start), now.total(), residentKb(tool.pid()),
                                      bench::cpuSeconds(tool.pid()) - cpuBefore});
      std::fprintf(stderr, "%7.0f s  %6ld attempts  %6ld pass  %5ld fail  %5ld none  %ld kB\n",
                   result.samples.back().seconds, now.total(), now.passes, now.fails, now.noReplies,
                   result.samples.back().residentKb);
      if (ended) break;
      if (!stopped && now.total() >= stopAfter - 2) {
        tool.type("z");
        stopped = true;
      }
      if (secondsSince(start) > 3 * 3600.0) return fail("the repeated test did not end", tool);
    }
    result.seconds = secondsSince(start);
    tool.drain(milliseconds(50));
    result.counts = countsShown(tool.screen());
    tool.type("x");
    tool.finish();
  }  // the simulator ends here and writes its summary
  result.log = readFile(logPath);
  return true;
}

int report(const RunResult& run, long attempts) {
  std::vector<std::string> problems;
  const std::optional<SimFigures> summary = parseSummary(lastLine(run.log));
  if (!summary) {
    problems.push_back("no summary line at the end of the simulator's log");
  } else {
    const SimFigures init = initializationShare(run.log);
    std::printf("simulator: %s\n", lastLine(run.log).c_str());
    std::printf("  of which initializations: %ld messages, %ld replies, %ld dropped\n",
                init.messages, init.replies, init.dropped);
    problems = compareCounts(run.counts, *summary, init, attempts);
  }
  std::printf("tool: %ld attempts, %ld pass, %ld fail, %ld no response in %.0f s (%.1f ms each)\n",
              run.counts.total(), run.counts.passes, run.counts.fails, run.counts.noReplies,
              run.seconds, 1000.0 * run.seconds / static_cast<double>(run.counts.total()));

  const auto warm = std::find_if(run.samples.begin(), run.samples.end(),
                                 [](const Sample& s) { return s.attempts >= kWarmUpAttempts; });
  if (warm != run.samples.end()) {
    long highest = warm->residentKb;
    for (auto s = warm; s != run.samples.end(); ++s) highest = std::max(highest, s->residentKb);
    std::printf(
        "memory: %ld kB resident after %ld attempts, at most %ld kB later, %ld kB at "
        "the end (%zu samples)\n",
        warm->residentKb, warm->attempts, highest, run.samples.back().residentKb,
        run.samples.size());
    if (highest - warm->residentKb > kMemorySlackKb) {
      problems.push_back("memory grew by " + std::to_string(highest - warm->residentKb) + " kB");
    }
  }
  const double cpuShare = run.samples.back().cpuSeconds / run.seconds;
  std::printf("cpu: %.2f s of the tool in %.0f s, %.2f %% of one core\n",
              run.samples.back().cpuSeconds, run.seconds, 100.0 * cpuShare);
  if (cpuShare > kHighestCpuShare) {
    problems.push_back("the tool used " + std::to_string(100.0 * cpuShare) + " % of a core");
  }
  for (const std::string& problem : problems) std::printf("FAILED: %s\n", problem.c_str());
  if (problems.empty()) std::printf("soak passed\n");
  return problems.empty() ? 0 : 1;
}

}  // namespace
}  // namespace rs422::soak

int main(int argc, char** argv) {
  using namespace rs422::soak;
  long stopAfter = kFullRun;
  const bool shortTry = argc == 3 && std::string(argv[1]) == "--attempts";
  if (shortTry) stopAfter = std::strtol(argv[2], nullptr, 10);
  if ((argc != 1 && !shortTry) || stopAfter < 1) {
    std::fprintf(stderr, "usage: rs422soak [--attempts N]\n");
    return 2;
  }
  std::optional<rs422::testing::TemporaryDirectory> directory;
  try {
    directory.emplace("rs422soak");
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "rs422soak: %s\n", e.what());
    return 2;
  }
  RunResult run;
  if (!runRepeat(directory->path().string(), stopAfter, run)) return 1;
  // A run stopped early counts what it did; the full run must have done every attempt.
  const long attempts = stopAfter >= kFullRun ? kFullRun : run.counts.total();
  return report(run, attempts);
}
