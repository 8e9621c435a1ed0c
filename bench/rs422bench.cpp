// Benchmarks of the real rs422test against the real rs422sim, both on pseudo-terminals.
// Prints one plain table; takes about a minute.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_processes.hpp"
#include "support/simulator_process.hpp"

namespace rs422::bench {
namespace {

using std::chrono::milliseconds;
using testing::SimulatorProcess;

struct Row {
  std::string measure;
  std::string value;
  std::string note;
};

struct Table {
  std::vector<Row> rows;
  void add(std::string measure, std::string value, std::string note = "") {
    rows.push_back(Row{std::move(measure), std::move(value), std::move(note)});
  }
  void section(const std::string& title) { rows.push_back(Row{"", "", title}); }
};

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Directory {
 public:
  Directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rs422bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Directory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool formShown(const VtScreen& s) {
  return s.hasAt(1, 24, "Ambrell Process Calibration Works") &&
         s.hasAt(14, 5, "Initialization   : ") && s.hasAt(24, 66, " Off-Line");
}

int shownCount(const VtScreen& s, int row, int column) {
  std::istringstream in(s.text(row, column, 7));
  int value = 0;
  in >> value;
  return value;
}

double shownNumber(const VtScreen& s, int row, int column) {
  std::istringstream in(s.text(row, column, 20));
  double value = -1.0;
  in >> value;
  return value;
}

int attemptsShown(const VtScreen& s) {
  return shownCount(s, 18, 25) + shownCount(s, 19, 25) + shownCount(s, 20, 30);
}

bool fail(const char* what, const ToolOnPty& tool) {
  std::fprintf(stderr, "rs422bench: %s; the screen:\n%s", what, tool.screen().dump().c_str());
  return false;
}

bool startAtForm(ToolOnPty& tool) {
  if (!tool.waitFor(formShown)) return fail("no form", tool);
  tool.drain(milliseconds(100));
  return true;
}

bool goOnLine(ToolOnPty& tool) {
  tool.type("7");
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); })) {
    return fail("not on-line", tool);
  }
  tool.drain(milliseconds(50));
  return true;
}

// "B" cycles 9600, 1200, 2400, 4800.
bool chooseBaud(ToolOnPty& tool, int baud) {
  const int presses = baud == 9600 ? 0 : baud == 1200 ? 1 : baud == 2400 ? 2 : 3;
  for (int i = 0; i < presses; ++i) tool.type("b");
  std::string wanted = std::to_string(baud);
  if (!tool.waitFor([&](const VtScreen& s) { return s.hasAt(6, 9, wanted); })) {
    return fail("baud rate not set", tool);
  }
  return true;
}

bool chooseRepeat(ToolOnPty& tool) {
  tool.type("o");
  tool.type("r7K2T\r");
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(12, 29, "7K2T"); })) {
    return fail("no expected data", tool);
  }
  return true;
}

double settlingSeconds(int baud) {
  return baud == 9600 ? 0.1 : baud == 4800 ? 0.2 : baud == 2400 ? 0.3 : 0.4;
}

struct RepeatRun {
  int attempts = 0;
  int passes = 0;
  double seconds = 0.0;
  long bytes = 0;
  double cpu = 0.0;
  long peakKb = -1;
};

bool runRepeat(int baud, int enough, RepeatRun& run) {
  Directory dir;
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {"--baud", std::to_string(baud)});
  if (!sim.started()) return false;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool) || !chooseRepeat(tool) || !chooseBaud(tool, baud) || !goOnLine(tool)) {
    return false;
  }
  tool.drain(milliseconds(100));
  long bytesBefore = tool.bytesRead();
  double cpuBefore = cpuSeconds(tool.pid());
  Clock::time_point start = Clock::now();
  tool.type(" ");
  if (!tool.waitFor([enough](const VtScreen& s) { return attemptsShown(s) >= enough; },
                    std::chrono::seconds(40))) {
    return fail("the repeated test did not get far", tool);
  }
  tool.type("z");
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); })) {
    return fail("the repeated test did not stop", tool);
  }
  run.seconds = secondsSince(start);
  run.cpu = cpuSeconds(tool.pid()) - cpuBefore;
  tool.drain(milliseconds(30));  // the rest of the frame
  run.bytes = tool.bytesRead() - bytesBefore;
  run.attempts = attemptsShown(tool.screen());
  run.passes = shownCount(tool.screen(), 18, 25);
  run.peakKb = peakResidentKb(tool.pid());
  tool.type("x");
  tool.finish();
  return run.attempts > 0;
}

void measureExchanges(Table& table, long& peakKb) {
  table.section("Repeated test, per exchange (9-byte command, 9-byte reply, 8N1, wire time on)");
  struct Plan {
    int baud;
    int attempts;
  };
  const Plan plans[] = {{1200, 10}, {2400, 14}, {4800, 20}, {9600, 40}};
  for (const Plan& p : plans) {
    RepeatRun run;
    std::string name = std::to_string(p.baud) + " baud";
    if (!runRepeat(p.baud, p.attempts, run)) {
      table.add(name, "failed");
      continue;
    }
    // An exchange ends when the settling time after the reply's first byte has passed; the
    // rest of the reply comes within it. On a wire the 9-byte command and that first byte
    // take their character times too; on the pty the command arrives at once.
    const double character = 10.0 / p.baud;
    const double floor = settlingSeconds(p.baud) + 10.0 * character;
    const double ptyFloor = settlingSeconds(p.baud) + character;
    const double each = run.seconds / run.attempts;
    table.add(name + " measured", fixed(each * 1000.0, 1) + " ms",
              std::to_string(run.attempts) + " attempts, " + std::to_string(run.passes) +
                  " passed, CPU " + fixed(100.0 * run.cpu / run.seconds, 1) + " %");
    table.add(name + " floor on a wire", fixed(floor * 1000.0, 1) + " ms",
              "settling " + fixed(settlingSeconds(p.baud) * 1000.0, 0) +
                  " ms + 9 command characters + the reply's first");
    table.add(name + " floor on this pty", fixed(ptyFloor * 1000.0, 1) + " ms",
              "settling + the reply's first character: the pty carries the command at once");
    table.add(name + " overhead", fixed((each - ptyFloor) * 1000.0, 1) + " ms",
              "measured - floor on this pty");
    table.add(name + " terminal output",
              fixed(static_cast<double>(run.bytes) / run.attempts, 0) + " B/attempt");
    peakKb = std::max(peakKb, run.peakKb);
  }
}

void measureCpu(Table& table) {
  table.section("CPU of rs422test (share of one core)");
  Directory dir;
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool)) return;
  double before = cpuSeconds(tool.pid());
  Clock::time_point start = Clock::now();
  tool.drain(milliseconds(3000), milliseconds(3000));
  double idle = (cpuSeconds(tool.pid()) - before) / secondsSince(start);
  table.add("idle at the form, 3 s", fixed(100.0 * idle, 3) + " %", "/proc/PID/schedstat");
  if (!goOnLine(tool)) return;
  sim.pause();
  before = cpuSeconds(tool.pid());
  start = Clock::now();
  tool.type(" ");
  bool silent = tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "No Response:"); },
                             milliseconds(5000));
  double waited = secondsSince(start);
  double busy = (cpuSeconds(tool.pid()) - before) / waited;
  sim.resume();
  table.add("waiting for a silent controller", silent ? fixed(100.0 * busy, 3) + " %" : "failed",
            "single test, " + fixed(waited, 2) + " s to \"No Response:\"");
  tool.type("z");
  tool.drain(milliseconds(50));
  tool.type("x");
  tool.finish();
}

// The step of a single-precision seconds-since-midnight reading now.
double clockStep() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  auto seconds = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  return static_cast<double>(std::nextafter(seconds, 1e6F) - seconds);
}

void measureResponseTime(Table& table) {
  table.section("Response time shown against the simulator's delay (9600 baud)");
  table.add("clock step now", fixed(clockStep() * 1000.0, 3) + " ms",
            "single-precision seconds since midnight");
  struct Plan {
    int delayMs;
    int runs;
  };
  const Plan plans[] = {{50, 4}, {200, 3}, {1000, 2}};
  for (const Plan& p : plans) {
    Directory dir;
    SimulatorProcess sim(RS422SIM_PATH, dir.path(), {"--delay", std::to_string(p.delayMs)});
    if (!sim.started()) continue;
    ToolOnPty tool(sim.link());
    if (!startAtForm(tool) || !goOnLine(tool)) continue;
    std::vector<double> errors;
    for (int i = 0; i < p.runs; ++i) {
      tool.type(" ");
      if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Sending message"); }) ||
          !tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Received message"); })) {
        fail("no reply", tool);
        break;
      }
      tool.drain(milliseconds(30));  // the rest of the frame
      if (!tool.screen().hasAt(18, 5, "Response time ")) {
        fail("no response time", tool);
        break;
      }
      double shown = shownNumber(tool.screen(), 18, 28);
      if (shown < 0.0) {
        fail("no number after \"Response time \"", tool);
        break;
      }
      errors.push_back(shown * 1000.0 - p.delayMs);
      tool.drain(milliseconds(20));
    }
    tool.type("x");
    tool.finish();
    if (errors.empty()) continue;
    auto [low, high] = std::minmax_element(errors.begin(), errors.end());
    double mean = 0.0;
    for (double e : errors) mean += e;
    mean /= static_cast<double>(errors.size());
    table.add("delay " + std::to_string(p.delayMs) + " ms: error", fixed(mean, 2) + " ms",
              "mean of " + std::to_string(errors.size()) + ", from " + fixed(*low, 2) + " to " +
                  fixed(*high, 2) + " ms");
  }
}

void measureKeys(Table& table) {
  table.section("Bytes written to the terminal (TERM=xterm-256color)");
  Directory dir;
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool)) return;
  table.add("first form", std::to_string(tool.bytesRead()) + " B", "from start, screen set-up too");
  struct Key {
    const char* keys;
    const char* what;
  };
  const Key keys[] = {{"q", "a key that is no command"},
                      {"b", "B, baud rate"},
                      {"p", "P, protocol"},
                      {"l", "L, block check"},
                      {"a", "A, parity"},
                      {"c", "C, command"},
                      {"m", "M, mnemonic"},
                      {"o", "O, mode"},
                      {"t", "T, port"}};
  for (const Key& k : keys) {
    long before = tool.bytesRead();
    tool.type(k.keys);
    tool.drain(milliseconds(150));
    table.add(k.what, std::to_string(tool.bytesRead() - before) + " B");
  }
  tool.type("ttt");  // back to com1
  tool.drain(milliseconds(150));
  long before = tool.bytesRead();
  tool.type("7");
  tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); });
  tool.drain(milliseconds(150));
  table.add("7, on-line", std::to_string(tool.bytesRead() - before) + " B");
  tool.type("x");
  tool.finish();
}

void measureStartUp(Table& table, long repeatPeakKb) {
  table.section("Start-up and memory");
  std::vector<double> times;
  long peakKb = -1;
  long maxRss = -1;
  for (int i = 0; i < 5; ++i) {
    ToolOnPty tool("/nonexistent/com1");
    if (!tool.waitFor(formShown)) {
      fail("no form", tool);
      continue;
    }
    times.push_back(secondsSince(tool.startedAt()));
    tool.drain(milliseconds(50));
    peakKb = std::max(peakKb, peakResidentKb(tool.pid()));
    tool.type("x");
    ExitReport report = tool.finish();
    maxRss = std::max(maxRss, report.usage.ru_maxrss);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    table.add("fork/exec to the full form", fixed(times[times.size() / 2] * 1000.0, 1) + " ms",
              "median of " + std::to_string(times.size()) + ", " +
                  fixed(times.front() * 1000.0, 1) + " to " + fixed(times.back() * 1000.0, 1) +
                  " ms");
  }
  table.add("peak memory at the form", std::to_string(peakKb) + " kB", "VmHWM");
  table.add("peak memory after a repeated test", std::to_string(repeatPeakKb) + " kB", "VmHWM");
  table.add("ru_maxrss at exit", std::to_string(maxRss) + " kB", "wait4");
}

void print(const Table& table) {
  std::size_t measureWidth = 0;
  std::size_t valueWidth = 0;
  for (const Row& r : table.rows) {
    measureWidth = std::max(measureWidth, r.measure.size());
    valueWidth = std::max(valueWidth, r.value.size());
  }
  for (const Row& r : table.rows) {
    if (r.measure.empty()) {
      std::printf("\n%s\n", r.note.c_str());
      continue;
    }
    std::printf("  %-*s  %*s  %s\n", static_cast<int>(measureWidth), r.measure.c_str(),
                static_cast<int>(valueWidth), r.value.c_str(), r.note.c_str());
  }
}

}  // namespace
}  // namespace rs422::bench

int main() {
  using namespace rs422::bench;
  Clock::time_point start = Clock::now();
  Table table;
  long peakKb = -1;
  measureExchanges(table, peakKb);
  measureCpu(table);
  measureResponseTime(table);
  measureKeys(table);
  measureStartUp(table, peakKb);
  print(table);
  std::printf("\n(%.0f s in all)\n", secondsSince(start));
  return 0;
}
