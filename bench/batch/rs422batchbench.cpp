// SPDX-License-Identifier: MIT
// Benchmarks of rs422test --batch: exchanges per second against their floor at every baud
// rate and the processor time per exchange, the real program against rs422sim on a
// pseudo-terminal; and peak memory for runs of 1 000 and 1 000 000 exchanges on the fake
// port and the fake clock, each in a process of its own. Then the time of rs422test --scan
// against rs422sim: addresses 1 to 99 at 9600 baud, and the 48 link settings of one address.
// Prints one plain table; takes about two minutes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_program.hpp"
#include "support/child_process.hpp"
#include "support/json_reader.hpp"
#include "support/program.hpp"
#include "support/simulator_process.hpp"
#include "support/temporary_directory.hpp"

namespace rs422::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double cpuSecondsOf(const rusage& usage) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ChildRun {
  int status = -1;
  std::string output;
  rusage usage{};
  double seconds = 0.0;
};

// Runs `body` in a child process whose standard output comes back; standard error is
// dropped. The child's status is what `body` returns.
template <typename Body>
ChildRun inChild(Body body) {
  ChildRun run;
  int ends[2];
  if (pipe(ends) != 0) return run;
  std::fflush(stdout);  // or the child would write what the parent buffered
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    const int status = body();
    std::fflush(stdout);
    _exit(status);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(ends[0]);
  int status = 0;
  while (wait4(pid, &status, 0, &run.usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ChildRun runProgram(std::vector<std::string> argv) {
  return inChild([&argv] {
    std::vector<char*> pointers = testing::argumentPointers(argv);
    execv(pointers[0], pointers.data());
    return 127;
  });
}

double settlingSeconds(int baud) {
  return baud == 9600 ? 0.1 : baud == 4800 ? 0.2 : baud == 2400 ? 0.3 : 0.4;
}

double figure(const std::string& json, const char* key) {
  const std::optional<testing::JsonValue> value = testing::parseJson(json);
  return value ? (*value)[key].number : -1.0;
}

void row(const std::string& measure, const std::string& value, const std::string& note = "") {
  std::printf("  %-34s %14s  %s\n", measure.c_str(), value.c_str(), note.c_str());
}

void measureAgainstSimulator() {
  std::puts("Batch run against rs422sim on a pty (9-byte command and reply, 8N1, wire time on)");
  const struct {
    int baud;
    int count;
  } plans[] = {{1200, 10}, {2400, 14}, {4800, 20}, {9600, 40}};
  for (const auto& p : plans) {
    // Runs of one exchange beside it: the difference is the cost of the exchanges alone. A
    // start-up's processor time varies by milliseconds, so the median of three is taken.
    ChildRun run;
    std::vector<double> singleCpu;
    {
      const testing::TemporaryDirectory directory("rs422batchbench");
      testing::SimulatorProcess sim(RS422SIM_PATH, directory.path(),
                                    {"--baud", std::to_string(p.baud)});
      if (!sim.started()) {
        row(std::to_string(p.baud) + " baud", "no simulator");
        continue;
      }
      const auto batch = [&](int count) {
        return runProgram({RS422TEST_PATH, "--batch", "--quiet", "--json", "--count",
                           std::to_string(count), "--baud", std::to_string(p.baud), "--expect",
                           "7K2T", sim.link().string()});
      };
      for (int i = 0; i < 3; ++i) singleCpu.push_back(cpuSecondsOf(batch(1).usage));
      run = batch(p.count);
    }
    const std::string name = std::to_string(p.baud) + " baud";
    const double passes = figure(run.output, "passes");
    if (run.status != 0 || passes != p.count) {
      row(name, "failed", "status " + std::to_string(run.status));
      continue;
    }
    // On a wire an exchange takes the settling time after the reply's first byte, and the
    // 9 command characters and that first one before it; the pty carries the command at once.
    const double character = 10.0 / p.baud;
    const double wireFloor = settlingSeconds(p.baud) + 10.0 * character;
    const double ptyFloor = settlingSeconds(p.baud) + character;
    // The run's seconds count going on-line too.
    const double exchangeSeconds =
        (figure(run.output, "seconds") - figure(run.output, "on_line_seconds")) / p.count;
    row(name + " exchanges per second", fixed(1.0 / exchangeSeconds, 2),
        "floor " + fixed(1.0 / ptyFloor, 2) + " on this pty, " + fixed(1.0 / wireFloor, 2) +
            " on a wire");
    row(name + " per exchange", fixed(exchangeSeconds * 1000.0, 2) + " ms",
        "over the pty floor: " + fixed((exchangeSeconds - ptyFloor) * 1000.0, 2) + " ms");
    const double cpu = cpuSecondsOf(run.usage);
    std::sort(singleCpu.begin(), singleCpu.end());
    const double perExchange = (cpu - singleCpu[1]) / (p.count - 1);
    const std::string whole = "the whole run " + fixed(cpu * 1000.0, 1) + " ms, " +
                              fixed(100.0 * cpu / run.seconds, 2) + " % of a core; start-up " +
                              fixed(singleCpu[0] * 1000.0, 1) + " to " +
                              fixed(singleCpu[2] * 1000.0, 1) + " ms";
    // A difference under the start-up's own spread says nothing of the exchanges.
    const bool measurable = perExchange * (p.count - 1) > singleCpu[2] - singleCpu[0];
    row(name + " CPU per exchange", measurable ? fixed(perExchange * 1e6, 0) + " us" : "unmeasured",
        measurable ? "start-up left out; " + whole : "under the start-up's spread; " + whole);
  }
}

// A batch run of `count` exchanges on the fake port, every reply good, 20 ms after the send.
int fakeRun(std::uint64_t count) {
  testing::BatchProgram b;
  b.port.recordSent = false;
  b.port.controller = testing::answeringInit(testing::answering(":01WH7K2T", 0.02));
  const int status = b.run({"--count", std::to_string(count), "--expect", "7K2T", "--json"});
  std::fputs(b.out.c_str(), stdout);
  return status;
}

void measureMemory() {
  std::puts("Batch run on the fake port and the fake clock, one process each");
  for (const std::uint64_t count : {1ULL, 1'000ULL, 1'000'000ULL}) {
    const ChildRun run = inChild([count] { return fakeRun(count); });
    const std::string name = "N = " + std::to_string(count);
    if (run.status != 0 || figure(run.output, "passes") != static_cast<double>(count)) {
      row(name, "failed", "status " + std::to_string(run.status));
      continue;
    }
    row(name + " peak memory", std::to_string(run.usage.ru_maxrss) + " kB", "ru_maxrss");
    row(name + " CPU per exchange", fixed(cpuSecondsOf(run.usage) / count * 1e6, 2) + " us",
        "no waits: the fake clock jumps");
  }
}

// A scan against rs422sim with `simFlags`: its time on the wall clock beside its floor, the
// probe waits and settling times alone, and its goal where it has one (0: none).
void measureScan(const std::string& name, const std::vector<std::string>& simFlags,
                 std::vector<std::string> scanArguments, double floorSeconds, double goalSeconds) {
  ChildRun run;
  {
    const testing::TemporaryDirectory directory("rs422batchbench");
    testing::SimulatorProcess sim(RS422SIM_PATH, directory.path(), simFlags);
    if (!sim.started()) {
      row(name, "no simulator");
      return;
    }
    std::vector<std::string> argv{RS422TEST_PATH, "--scan", "--quiet", "--json"};
    argv.insert(argv.end(), scanArguments.begin(), scanArguments.end());
    argv.push_back(sim.link().string());
    run = runProgram(argv);
  }
  if (run.status != 0) {
    row(name, "failed", "status " + std::to_string(run.status));
    return;
  }
  const std::string goal = goalSeconds > 0 ? ", goal under " + fixed(goalSeconds, 0) + " s" : "";
  row(name, fixed(run.seconds, 2) + " s",
      "floor " + fixed(floorSeconds, 1) + " s" + goal + "; " +
          fixed(figure(run.output, "probes"), 0) + " probes, CPU " +
          fixed(cpuSecondsOf(run.usage) * 1000.0, 1) + " ms");
}

void measureScans() {
  std::puts("Scan against rs422sim on a pty, 0.5 s probes, wall clock from start to exit");
  // 98 silent probes wait just over 0.5 s; the answer of address 01 settles 0.1 s.
  measureScan("addresses 1-99 at 9600", {}, {}, 98 * 0.5 + 0.1, 60.0);
  // Address 42 at 2400 Alt.C. with block check: 36 settings silent; 3 answered at 2400, and
  // 9 garbled, settling at the tool's rate.
  measureScan("--scan-links, address 42",
              {"--strict-link", "--address", "42", "--baud", "2400", "--protocol", "2",
               "--block-check", "on"},
              {"--scan-links", "--address", "42"}, 36 * 0.5 + 3 * 0.3 + 3 * (0.1 + 0.2 + 0.4), 0);
}

}  // namespace
}  // namespace rs422::bench

int main() {
  rs422::bench::measureAgainstSimulator();
  rs422::bench::measureMemory();
  rs422::bench::measureScans();
  return 0;
}
