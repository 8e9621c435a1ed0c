// SPDX-License-Identifier: MIT
// Benchmarks of the real rs422test against the real rs422sim, both on pseudo-terminals, with
// tio and picocom measured beside it where they apply. Prints one plain table; takes about four
// minutes. RS422BENCH_TOOL names another rs422test to measure (an earlier build, say); the
// arguments, when given, name the sections to run: exchanges slow latency idle response bytes
// start.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_port.hpp"
#include "bench_processes.hpp"
#include "platform/clock.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/time_of_day_clock.hpp"
#include "support/simulator_process.hpp"
#include "support/temporary_directory.hpp"

namespace rs422::bench {
namespace {

using std::chrono::milliseconds;
using testing::ProgramOnPty;
using testing::SimulatorProcess;
using testing::TemporaryDirectory;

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

double secondsOf(Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

double monotonicOf(Clock::time_point when) {
  return secondsOf(when.time_since_epoch());
}

struct Spread {
  double median = 0.0;
  double p99 = 0.0;
  std::size_t count = 0;
};

Spread spreadOf(std::vector<double> values) {
  Spread s;
  s.count = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
  return s;
}

std::string milliseconds3(double seconds) {
  return fixed(seconds * 1000.0, 3) + " ms";
}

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

bool fail(const char* what, const ProgramOnPty& program) {
  std::fprintf(stderr, "rs422bench: %s; the screen:\n%s", what, program.screen().dump().c_str());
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

// Commands of the repeated test in the simulator's log so far.
int commandsLogged(const SimulatorProcess& sim) {
  return sim.logLinesWith(" rx ^BRWH1");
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
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {"--baud", std::to_string(baud)});
  if (!sim.started()) return false;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool) || !chooseRepeat(tool) || !chooseBaud(tool, baud) || !goOnLine(tool)) {
    return false;
  }
  tool.drain(milliseconds(100));
  const long bytesBefore = tool.bytesRead();
  const double cpuBefore = cpuSeconds(tool.pid());
  const Clock::time_point start = Clock::now();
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
              fixed(static_cast<double>(run.bytes) / run.attempts, 0) + " B/attempt",
              "goal: at most 60");
    peakKb = std::max(peakKb, run.peakKb);
  }
}

// The system call a process is in now (from /proc/PID/syscall), -1 while it runs.
int currentSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first) || first == "running") return -1;
  try {
    return std::stoi(first);
  } catch (...) {
    return -1;
  }
}

// When the repeated test's last settling wait ended: watching the process from `from` until
// it has slept in no timed wait for `quiet`. After that wait the program reads the reply and
// writes the pass rate into its output queue without waiting. Nothing when it never ended.
std::optional<Clock::time_point> lastSettlingEnd(pid_t pid, milliseconds quiet,
                                                 milliseconds limit) {
  constexpr int kNanosleep = 35;
  constexpr int kClockNanosleep = 230;
  const Clock::time_point deadline = Clock::now() + limit;
  std::optional<Clock::time_point> lastSeen;
  Clock::time_point quietSince = Clock::now();
  while (Clock::now() < deadline) {
    const int call = currentSystemCall(pid);
    if (call == kNanosleep || call == kClockNanosleep) {
      lastSeen = Clock::now();
      quietSince = Clock::now();
    } else if (lastSeen && Clock::now() - quietSince >= quiet) {
      return lastSeen;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::nullopt;
}

struct SlowRun {
  double rate = 0.0;  // exchanges per second
  double stopToPassRate = -1.0;
  double stopToQueue = -1.0;
  long outputBytesPerSecond = 0;
  bool countsMatch = false;
  std::string counts;
};

enum class TerminalSpeed { fast, thousandBytesPerSecond, notRead };

// A repeated test of `seconds` at 9600 baud with the terminal read as `speed` says, stopped
// by a key.
bool runWithTerminal(TerminalSpeed speed, int seconds, SlowRun& run) {
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return false;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool) || !chooseRepeat(tool) || !goOnLine(tool)) return false;
  if (speed == TerminalSpeed::thousandBytesPerSecond) tool.readAtMost(1000.0);
  if (speed == TerminalSpeed::notRead) {
    tool.stopReading();
    // The protocol to and fro, one key at a time: more frames than the pty holds, so that
    // the terminal takes nothing from the start of the test.
    for (int key = 0; key < 600; ++key) {
      tool.type("p");
      std::this_thread::sleep_for(milliseconds(2));
    }
  }
  const long bytesBefore = tool.bytesRead();
  const int commandsBefore = commandsLogged(sim);
  const Clock::time_point start = Clock::now();
  tool.type(" ");
  tool.pass(std::chrono::seconds(seconds));
  const int commandsUntilStop = commandsLogged(sim) - commandsBefore;
  run.rate = commandsUntilStop / secondsSince(start);
  const Clock::time_point stop = Clock::now();
  tool.type("z");
  if (speed == TerminalSpeed::notRead) {
    if (const auto end = lastSettlingEnd(tool.pid(), milliseconds(300), milliseconds(3000))) {
      run.stopToQueue = secondsOf(*end - stop);
    }
    tool.resumeReading();
  }
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); },
                    std::chrono::seconds(60))) {
    return fail("no pass rate", tool);
  }
  run.stopToPassRate = secondsSince(stop);
  run.outputBytesPerSecond =
      static_cast<long>(static_cast<double>(tool.bytesRead() - bytesBefore) / secondsSince(start));
  tool.drain(milliseconds(200), std::chrono::seconds(30));
  const int total = commandsLogged(sim) - commandsBefore;
  const int shown = shownCount(tool.screen(), 18, 25);
  run.countsMatch = shown == total && attemptsShown(tool.screen()) == total;
  run.counts = std::to_string(shown) + " passes shown, " + std::to_string(total) + " commands";
  tool.type("x");
  tool.finish();
  return true;
}

void measureSlowTerminal(Table& table) {
  table.section("Repeated test with a slow terminal (9600 baud, rs422sim)");
  SlowRun fast;
  if (!runWithTerminal(TerminalSpeed::fast, 10, fast)) {
    table.add("fast terminal", "failed");
    return;
  }
  table.add("fast terminal: exchanges", fixed(fast.rate, 2) + " /s",
            "10 s; output " + std::to_string(fast.outputBytesPerSecond) + " B/s");
  table.add("fast terminal: stop key to the pass rate on screen",
            milliseconds3(fast.stopToPassRate), "");
  SlowRun slow;
  if (runWithTerminal(TerminalSpeed::thousandBytesPerSecond, 30, slow)) {
    table.add("read at 1000 B/s: exchanges", fixed(slow.rate, 2) + " /s",
              fixed(slow.rate / fast.rate, 3) + " of the fast rate (goal: 0.98 or more)");
    table.add("read at 1000 B/s: stop key to the pass rate on screen",
              milliseconds3(slow.stopToPassRate),
              "the pass rate has waited for nothing but the terminal; " + slow.counts);
  } else {
    table.add("read at 1000 B/s", "failed");
  }
  SlowRun unread;
  if (runWithTerminal(TerminalSpeed::notRead, 30, unread)) {
    table.add("not read for 30 s: exchanges", fixed(unread.rate, 2) + " /s",
              fixed(unread.rate / fast.rate, 3) + " of the fast rate (goal: 0.98 or more)");
    table.add("not read: stop key to the pass rate queued",
              unread.stopToQueue < 0 ? "never" : milliseconds3(unread.stopToQueue),
              "the end of the last exchange's settling (/proc/PID/syscall); goal: under one "
              "exchange, ~101 ms");
    table.add("not read: once read, the final counts shown", unread.countsMatch ? "yes" : "NO",
              unread.counts);
  } else {
    table.add("not read for 30 s", "failed");
  }
}

// Sleeps until `target` on the monotonic clock, the last bit spinning.
void sleepUntil(double target) {
  const double now = monotonicOf(Clock::now());
  if (target - now > 0.0005) {
    std::this_thread::sleep_for(std::chrono::duration<double>(target - now - 0.0003));
  }
  while (monotonicOf(Clock::now()) < target) {
  }
}

struct ToolTimings {
  std::vector<double> replyToScreen;  // minus the settling the tool's clock prescribes
  std::vector<double> replyToScreenRaw;
  std::vector<double> settling;
  std::vector<double> keyToWire;
};

// Single tests with the benchmark as the controller: the space bar to the command on the
// wire, and the reply, sent whole just after the tool's clock reading has changed, to its text
// on the screen. The tool settles from its reading at the reply until the first reading past
// 0.1 s later; the benchmark works that moment out on a clock anchored as the tool's is.
bool timeTool(int exchanges, ToolTimings& timings) {
  PortOnPty port;
  if (!port.started()) return false;
  ToolOnPty tool(port.device());
  TimeOfDayClock clock(systemClockSources());
  if (!startAtForm(tool)) return false;
  tool.type("7");
  std::string init;
  if (!port.receive(init, std::chrono::seconds(2))) return fail("no initialization", tool);
  port.send(":01");
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); })) {
    return fail("not on-line", tool);
  }
  tool.drain(milliseconds(150));
  for (int i = 0; i < exchanges; ++i) {
    port.discard();
    const Clock::time_point key = Clock::now();
    tool.type(" ");
    std::string command;
    const auto sent = port.receive(command, std::chrono::seconds(2));
    if (!sent) return fail("no command", tool);
    timings.keyToWire.push_back(secondsOf(*sent - key));
    if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Sending message"); })) {
      return fail("no \"Sending message\"", tool);
    }
    const float reading = clock.secondsSinceMidnight();
    sleepUntil(clock.monotonicSeconds() +
               clock.secondsUntilReading(std::nextafter(reading, kSecondsPerDay)) + 0.0015);
    const Clock::time_point reply = port.send(":01WH7K2T");
    const float start = clock.secondsSinceMidnight();
    const double settled =
        clock.monotonicSeconds() + clock.secondsUntilReading(firstReadingBeyond(start, 0.1F));
    if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Received message"); })) {
      return fail("no reply shown", tool);
    }
    const double shown = monotonicOf(tool.lastReadAt());
    timings.replyToScreen.push_back(shown - settled);
    timings.replyToScreenRaw.push_back(shown - monotonicOf(reply));
    timings.settling.push_back(settled - monotonicOf(reply));
    tool.drain(milliseconds(3));
  }
  tool.type("x");
  tool.finish();
  return true;
}

struct TerminalProgram {
  std::string name;
  std::vector<std::string> argv;  // the port's device follows
  std::string ready;              // what it shows once it has opened the port
};

std::vector<TerminalProgram> otherPrograms() {
  std::vector<TerminalProgram> programs;
  for (TerminalProgram p : {TerminalProgram{"tio", {"/usr/bin/tio"}, "Connected"},
                            TerminalProgram{"picocom", {"/usr/bin/picocom"}, "Terminal ready"}}) {
    if (access(p.argv[0].c_str(), X_OK) == 0) programs.push_back(p);
  }
  return programs;
}

std::vector<std::string> plainEnvironment(const std::string& home) {
  std::vector<std::string> environment{"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + home};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  return environment;
}

struct OtherTimings {
  std::vector<double> byteToScreen;
  std::vector<double> keyToWire;
  double startUp = -1.0;
  double idleCpu = -1.0;
  double idleWakeUps = -1.0;
  long peakKb = -1;
};

bool timeOther(const TerminalProgram& program, int samples, OtherTimings& timings) {
  TemporaryDirectory home("rs422bench");
  PortOnPty port;
  std::vector<std::string> argv = program.argv;
  argv.push_back(port.device());
  ProgramOnPty terminal(argv, plainEnvironment(home.path().string()));
  const std::string ready = program.ready;
  if (!terminal.waitFor([&](const VtScreen& s) {
        for (int row = 1; row <= 25; ++row) {
          if (s.text(row, 1, 80).find(ready) != std::string::npos) return true;
        }
        return false;
      })) {
    return fail("not ready", terminal);
  }
  timings.startUp = secondsOf(terminal.lastReadAt() - terminal.startedAt());
  terminal.drain(milliseconds(200));
  const double cpuBefore = cpuSeconds(terminal.pid());
  const long wakeUpsBefore = wakeUps(terminal.pid());
  const Clock::time_point idleStart = Clock::now();
  terminal.drain(milliseconds(5000), milliseconds(5000));
  timings.idleCpu = (cpuSeconds(terminal.pid()) - cpuBefore) / secondsSince(idleStart);
  timings.idleWakeUps =
      static_cast<double>(wakeUps(terminal.pid()) - wakeUpsBefore) / secondsSince(idleStart);
  for (int i = 0; i < samples; ++i) {
    const long before = terminal.bytesRead();
    const Clock::time_point sent = port.send("A");
    if (!terminal.waitFor([&](const VtScreen&) { return terminal.bytesRead() > before; })) {
      return fail("no byte shown", terminal);
    }
    timings.byteToScreen.push_back(secondsOf(terminal.lastReadAt() - sent));
    std::this_thread::sleep_for(milliseconds(3));
    port.discard();
    const Clock::time_point key = Clock::now();
    terminal.type("a");
    std::string bytes;
    const auto arrived = port.receive(bytes, std::chrono::seconds(1));
    if (!arrived) return fail("no key on the wire", terminal);
    timings.keyToWire.push_back(secondsOf(*arrived - key));
    std::this_thread::sleep_for(milliseconds(3));
  }
  timings.peakKb = peakResidentKb(terminal.pid());
  return true;
}

void measureReplyAndKeys(Table& table) {
  constexpr int kExchanges = 200;
  table.section("From the wire to the screen and back (the benchmark plays the port, " +
                std::to_string(kExchanges) + " samples)");
  ToolTimings tool;
  if (!timeTool(kExchanges, tool)) {
    table.add("rs422test", "failed");
    return;
  }
  const Spread reply = spreadOf(tool.replyToScreen);
  const Spread raw = spreadOf(tool.replyToScreenRaw);
  const Spread settling = spreadOf(tool.settling);
  const Spread key = spreadOf(tool.keyToWire);
  table.add("rs422test: reply to screen - settling, median", milliseconds3(reply.median),
            "the reply sent whole; the settling by the tool's clock readings");
  table.add("rs422test: reply to screen - settling, p99", milliseconds3(reply.p99), "");
  table.add("rs422test: reply to screen, median", milliseconds3(raw.median),
            "settling " + milliseconds3(settling.median) + " (median) of 100 ms by readings");
  table.add("rs422test: space bar to the command on the wire, median", milliseconds3(key.median),
            "p99 " + milliseconds3(key.p99));
  for (const TerminalProgram& program : otherPrograms()) {
    OtherTimings other;
    if (!timeOther(program, kExchanges, other)) {
      table.add(program.name, "failed");
      continue;
    }
    const Spread byte = spreadOf(other.byteToScreen);
    const Spread otherKey = spreadOf(other.keyToWire);
    table.add(program.name + ": byte to screen, median", milliseconds3(byte.median),
              "p99 " + milliseconds3(byte.p99) + "; rs422test's reply median " +
                  fixed((reply.median - byte.median) * 1000.0, 3) +
                  " ms from it (goal: within 0.3)");
    table.add(program.name + ": key to wire, median", milliseconds3(otherKey.median),
              "p99 " + milliseconds3(otherKey.p99));
    table.add(program.name + ": idle CPU", fixed(100.0 * other.idleCpu, 3) + " %",
              fixed(other.idleWakeUps, 1) + " wake-ups/s, 5 s");
    table.add(program.name + ": start-up to \"" + program.ready + "\"",
              milliseconds3(other.startUp), "peak memory " + std::to_string(other.peakKb) + " kB");
  }
}

void measureIdle(Table& table) {
  table.section("Idle (5 s each)");
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool)) return;
  auto idle = [&](const std::string& what) {
    const double cpuBefore = cpuSeconds(tool.pid());
    const long wakeUpsBefore = wakeUps(tool.pid());
    const Clock::time_point start = Clock::now();
    tool.drain(milliseconds(5000), milliseconds(5000));
    const double seconds = secondsSince(start);
    table.add("rs422test " + what + ": CPU",
              fixed(100.0 * (cpuSeconds(tool.pid()) - cpuBefore) / seconds, 3) + " %",
              fixed(static_cast<double>(wakeUps(tool.pid()) - wakeUpsBefore) / seconds, 1) +
                  " wake-ups/s; /proc/PID/schedstat and status");
  };
  idle("at the form");
  if (!goOnLine(tool)) return;
  idle("on-line, the port open");
  sim.pause();
  const double before = cpuSeconds(tool.pid());
  const Clock::time_point start = Clock::now();
  tool.type(" ");
  const bool silent = tool.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "No Response:"); },
                                   milliseconds(5000));
  const double waited = secondsSince(start);
  const double busy = (cpuSeconds(tool.pid()) - before) / waited;
  sim.resume();
  table.add("rs422test waiting for a silent controller",
            silent ? fixed(100.0 * busy, 3) + " %" : "failed",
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
    TemporaryDirectory dir("rs422bench");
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

long firstFormBytes(const std::string& term) {
  ToolOnPty tool("/nonexistent/com1", term);
  if (!startAtForm(tool)) return -1;
  const long bytes = tool.bytesRead();
  tool.type("x");
  tool.finish();
  return bytes;
}

struct KeyPlan {
  const char* before;  // typed first, not counted
  const char* keys;    // counted
  const char* what;
  bool onLineFirst = false;
  bool (*done)(const VtScreen&) = nullptr;  // the screen once the keys have acted
};

// The bytes that keys write from the start form, once their frames have gone out.
long bytesOfKeys(const KeyPlan& plan) {
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return -1;
  ToolOnPty tool(sim.link());
  if (!startAtForm(tool) || (plan.onLineFirst && !goOnLine(tool))) return -1;
  tool.type(plan.before);
  tool.drain(milliseconds(150));
  const long before = tool.bytesRead();
  tool.type(plan.keys);
  if (plan.done != nullptr && !tool.waitFor(plan.done)) return -1;
  tool.drain(milliseconds(150));
  const long bytes = tool.bytesRead() - before;
  tool.type("x");
  tool.finish();
  return bytes;
}

void measureBytes(Table& table) {
  table.section("Bytes written to the terminal");
  const long xterm = firstFormBytes("xterm-256color");
  const long tmux = firstFormBytes("tmux-256color");
  table.add("first form, TERM=xterm-256color", std::to_string(xterm) + " B",
            "from start, screen set-up too");
  table.add("first form, TERM=tmux-256color", std::to_string(tmux) + " B",
            fixed(static_cast<double>(tmux) / static_cast<double>(xterm), 2) +
                " times xterm's: no bce, ech or rep, every blue blank a space");
  const KeyPlan plans[] = {
      {"", "q", "a key that is no command"},
      {"", "b", "B, baud rate"},
      {"", "p", "P, protocol"},
      {"", "l", "L, block check"},
      {"", "a", "A, parity"},
      {"", "t", "T, port"},
      {"", "c", "C, command"},
      {"", "m", "M, mnemonic"},
      {"", "o", "O, mode"},
      {"", "d", "D, the address entry opened"},
      {"d", "12\r", "  an address typed and ended"},
      {"c", "v", "V, the data value entry opened"},
      {"cv", "12\r", "  a data value typed and ended"},
      {"o", "r", "R, the expected data entry opened"},
      {"or", "7K2T\r", "  expected data typed and ended"},
      {"", "7", "7, on-line", false,
       [](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); }},
      {"", " ", "space bar, a single test with its reply", true,
       [](const VtScreen& s) { return s.hasAt(17, 5, "Received message"); }},
      {"o", " z", "space bar, a repeated test of one attempt", true,
       [](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); }},
  };
  for (const KeyPlan& plan : plans) {
    const long bytes = bytesOfKeys(plan);
    table.add(plan.what, bytes < 0 ? "failed" : std::to_string(bytes) + " B");
  }
  ToolOnPty tool("/nonexistent/com1");
  if (!startAtForm(tool)) return;
  const long before = tool.bytesRead();
  tool.type("x");
  tool.finish();
  table.add("X, the end", std::to_string(tool.bytesRead() - before) + " B",
            "the screen left cleared in yellow on blue");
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
    times.push_back(secondsOf(tool.lastReadAt() - tool.startedAt()));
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

// With no arguments every section runs; arguments name the sections to run.
int main(int argc, char** argv) {
  using namespace rs422::bench;
  const Clock::time_point start = Clock::now();
  std::printf("rs422test measured: %s\n", toolProgram().c_str());
  std::fflush(stdout);
  const std::vector<std::string> chosen(argv + 1, argv + argc);
  auto wanted = [&chosen](const std::string& section) {
    return chosen.empty() || std::find(chosen.begin(), chosen.end(), section) != chosen.end();
  };
  Table table;
  long peakKb = -1;
  if (wanted("exchanges")) measureExchanges(table, peakKb);
  if (wanted("slow")) measureSlowTerminal(table);
  if (wanted("latency")) measureReplyAndKeys(table);
  if (wanted("idle")) measureIdle(table);
  if (wanted("response")) measureResponseTime(table);
  if (wanted("bytes")) measureBytes(table);
  if (wanted("start")) measureStartUp(table, peakKb);
  print(table);
  std::printf("\n(%.0f s in all)\n", secondsSince(start));
  return 0;
}
