// SPDX-License-Identifier: MIT
// rs422reportbench: logs of 10^3, 10^5 and 10^6 exchanges made into reports by rs422report,
// beside `jq -c .event` reading the same log: wall time, peak memory of each process and the
// page's size. The logs are written by the tool's own log writer into a temporary folder.
//
//   build/rs422reportbench [--runs N] [--keep DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/synthetic_log.hpp"
#include "support/temporary_directory.hpp"

namespace {

// Times two programs on the same generated logs and prints one table row per log size. For each
// size main writes the log, lets timed run both commands in child processes, and passes the
// collected results to median. A failed log write or a nonzero status in a chosen run ends the
// benchmark with exit status 1, leaving the larger sizes unmeasured.
struct Measure {
  double seconds = 0.0;
  long peakKilobytes = 0;
  int status = -1;
};

// One run of `arguments`, its standard output to /dev/null.
Measure timed(std::vector<std::string> arguments) {
  std::vector<char*> argv = rs422::testing::argumentPointers(arguments);
  std::fflush(stdout);  // else the child would print what waits in the buffer again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Status 126 means the output could not be redirected, and 127 below that the program could
    // not be started.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Measure m;
  rusage usage{};
  int status = 0;
  // The usage comes from wait4 for this one child, so earlier runs do not raise its peak memory.
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKilobytes = usage.ru_maxrss;
  // A child ended by a signal has no exit status and counts as -1, which main treats as failure.
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

Measure median(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  // Time, memory and status all come from the one run in the middle by time. Three runs give index
  // 1; four give index 2, the slower of the middle two. The list must not be empty.
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // Text that is no number reads as 0 and is raised to 1, so median has at least one run.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
      keep = argv[++i];
    } else {
      std::fprintf(stderr, "usage: rs422reportbench [--runs N] [--keep DIR]\n");
      return 2;
    }
  }
  rs422::testing::TemporaryDirectory scratch("rs422reportbench");
  const std::filesystem::path folder = keep.empty() ? scratch.path() : std::filesystem::path(keep);
  std::filesystem::create_directories(folder);
  std::printf("%10s %10s %12s %12s %12s %12s %10s\n", "exchanges", "log MB", "report s",
              "report MB", "jq s", "jq MB", "page KB");
  for (const std::int64_t exchanges : {1'000LL, 100'000LL, 1'000'000LL}) {
    const std::string log = (folder / ("bench-" + std::to_string(exchanges) + ".jsonl")).string();
    if (const std::optional<std::string> failed = rs422::testing::writeSyntheticLogFile(
            log, {{rs422::TestKind::batch, exchanges}},
            rs422::LocalTime{2026, 12, 20, 18, 0, 0, 0, 3600})) {
      std::fprintf(stderr, "rs422reportbench: %s\n", failed->c_str());
      return 1;
    }
    const std::string page = log + ".html";
    std::vector<Measure> report;
    std::vector<Measure> jq;
    // The two programs alternate, so a slow spell of the machine falls on both.
    for (int r = 0; r < runs; ++r) {
      report.push_back(timed({RS422REPORT_PATH, log, "-o", page}));
      jq.push_back(timed({"jq", "-c", ".event", log}));
    }
    const Measure a = median(report);
    const Measure b = median(jq);
    if (a.status != 0 || b.status != 0) {
      std::fprintf(stderr, "rs422reportbench: rs422report exited %d, jq %d\n", a.status, b.status);
      return 1;
    }
    // Log size is in units of 1,000,000 bytes, but memory and page size divide by 1024: a peak of
    // 2048 kB prints as 2.0.
    std::printf("%10lld %10.1f %12.3f %12.1f %12.3f %12.1f %10.1f\n",
                static_cast<long long>(exchanges),
                static_cast<double>(std::filesystem::file_size(log)) / 1e6, a.seconds,
                static_cast<double>(a.peakKilobytes) / 1024.0, b.seconds,
                static_cast<double>(b.peakKilobytes) / 1024.0,
                static_cast<double>(std::filesystem::file_size(page)) / 1024.0);
  }
  return 0;
}
