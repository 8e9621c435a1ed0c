// SPDX-License-Identifier: MIT
// Benchmarks of the real rs422test against the real rs422sim, both on pseudo-terminals, with
// tio and picocom measured beside it where they apply. Prints one plain table; takes about six
// minutes. RS422BENCH_TOOL names another rs422test to measure; RS422BENCH_BASE names an earlier
// build to measure beside it, in turn with it in the same run (exchanges, slow terminal,
// latency, start-up). The arguments, when given, name the sections to run: exchanges slow
// latency idle response bytes start.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
  long anonymousKb = -1;
};

// A build's memory after its repeated tests: the peak of every page it mapped, and the memory
// it wrote itself.
struct RepeatMemory {
  long peakKb = -1;
  long anonymousKb = -1;
};

bool runRepeat(const MeasuredTool& measured, int baud, int enough, RepeatRun& run) {
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {"--baud", std::to_string(baud)});
  if (!sim.started()) return false;
  ToolOnPty tool(measured.program, sim.link(), "xterm-256color");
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
  run.anonymousKb = anonymousKb(tool.pid());
  tool.type("x");
  tool.finish();
  return run.attempts > 0;
}

void measureExchanges(Table& table, std::map<std::string, RepeatMemory>& memory) {
  table.section("Repeated test, per exchange (9-byte command, 9-byte reply, 8N1, wire time on)");
  struct Plan {
    int baud;
    int attempts;
  };
  const Plan plans[] = {{1200, 10}, {2400, 14}, {4800, 20}, {9600, 40}};
  for (const Plan& p : plans) {
    for (const MeasuredTool& measured : measuredTools()) {
      RepeatRun run;
      std::string name = measured.name + " " + std::to_string(p.baud) + " baud";
      if (!runRepeat(measured, p.baud, p.attempts, run)) {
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
                "read by the terminal, cursor requests included; goal: at most 60");
      RepeatMemory& known = memory[measured.name];
      known.peakKb = std::max(known.peakKb, run.peakKb);
      known.anonymousKb = std::max(known.anonymousKb, run.anonymousKb);
    }
  }
}

// The system call a process is in now (from /proc/PID/syscall) and its first two arguments;
// the call is -1 while it runs.
struct SystemCall {
  int number = -1;
  unsigned long first = 0;
  unsigned long second = 0;
};

SystemCall currentSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  std::string first;
  std::string second;
  if (!(in >> number >> first >> second) || number == "running") return {};
  try {
    return {std::stoi(number), std::stoul(first, nullptr, 16), std::stoul(second, nullptr, 16)};
  } catch (...) {
    return {};
  }
}

// A timed sleep of the settling: nanosleep, clock_nanosleep, or ppoll on no descriptors (the
// terminal's waits watch the keyboard, so they are not taken for it).
bool sleepsTimed(const SystemCall& call) {
  constexpr int kNanosleep = 35;
  constexpr int kClockNanosleep = 230;
  constexpr int kPpoll = 271;
  return call.number == kNanosleep || call.number == kClockNanosleep ||
         (call.number == kPpoll && call.second == 0);
}

// When the repeated test's last settling wait ended: watching the process from `from` until
// it has slept in no timed wait for `quiet`. After that wait the program reads the reply and
// writes the pass rate into its output queue without waiting. Nothing when it never ended.
std::optional<Clock::time_point> lastSettlingEnd(pid_t pid, milliseconds quiet,
                                                 milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::optional<Clock::time_point> lastSeen;
  Clock::time_point quietSince = Clock::now();
  while (Clock::now() < deadline) {
    if (sleepsTimed(currentSystemCall(pid))) {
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
  double rate = 0.0;  // exchanges per second until the stop key
  double stopToPassRate = -1.0;
  double stopToQueue = -1.0;
  double bytesPerAttempt = 0.0;
  bool countsMatch = false;
  std::string counts;
};

// How the terminal is read in a repeated test at 9600 baud, stopped by a key. Every figure is
// taken on the terminal's side: what it has read, and the screen that leaves.
struct TerminalPlan {
  std::string what;
  int seconds;               // of the test before the stop key
  bool unread = false;       // not read at all until the stop key
  bool filledFirst = false;  // and the pty filled with frames before the test
  double rateBefore = 0.0;   // bytes per second read until the stop key; 0 as fast as it can
  double rateAfter = 0.0;    // and from the stop key on
};

bool runWithTerminal(const MeasuredTool& measured, const TerminalPlan& plan, SlowRun& run) {
  TemporaryDirectory dir("rs422bench");
  SimulatorProcess sim(RS422SIM_PATH, dir.path(), {});
  if (!sim.started()) return false;
  ToolOnPty tool(measured.program, sim.link(), "xterm-256color");
  if (!startAtForm(tool) || !chooseRepeat(tool) || !goOnLine(tool)) return false;
  if (plan.rateBefore > 0.0) tool.readAtMost(plan.rateBefore);
  if (plan.filledFirst) {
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
  if (plan.unread) tool.stopReading();
  tool.pass(std::chrono::seconds(plan.seconds));
  const int commandsUntilStop = commandsLogged(sim) - commandsBefore;
  run.rate = commandsUntilStop / secondsSince(start);
  const Clock::time_point stop = Clock::now();
  tool.type("z");
  if (plan.filledFirst) {
    if (const auto end = lastSettlingEnd(tool.pid(), milliseconds(300), milliseconds(3000))) {
      run.stopToQueue = secondsOf(*end - stop);
    }
  }
  tool.readAtMost(plan.rateAfter);
  tool.resumeReading();
  if (!tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); },
                    std::chrono::seconds(60))) {
    return fail("no pass rate", tool);
  }
  run.stopToPassRate = secondsSince(stop);
  tool.drain(milliseconds(200), std::chrono::seconds(30));
  const int total = commandsLogged(sim) - commandsBefore;
  const int shown = shownCount(tool.screen(), 18, 25);
  run.bytesPerAttempt = static_cast<double>(tool.bytesRead() - bytesBefore) / std::max(total, 1);
  run.countsMatch = shown == total && attemptsShown(tool.screen()) == total;
  run.counts = std::to_string(shown) + " passes shown, " + std::to_string(total) + " commands";
  tool.type("x");
  tool.finish();
  return true;
}

void measureSlowTerminal(Table& table) {
  table.section(
      "Repeated test with a slow terminal (9600 baud, rs422sim; the builds alternated run by run)");
  const std::vector<MeasuredTool> tools = measuredTools();
  const std::vector<TerminalPlan> plans{
      {"fast terminal", 10},
      {"read at 1000 B/s", 15, false, false, 1000.0, 1000.0},
      {"unread 25 s, then read at 1000 B/s", 25, true, false, 0.0, 1000.0},
      {"unread 25 s, then read at 9600 B/s", 25, true, false, 0.0, 9600.0},
      {"pty filled, unread 30 s, then read fast", 30, true, true, 0.0, 0.0},
  };
  std::vector<double> fastRates(tools.size(), 0.0);
  for (const TerminalPlan& plan : plans) {
    for (std::size_t t = 0; t < tools.size(); ++t) {
      const std::string name = tools[t].name + ", " + plan.what;
      SlowRun run;
      if (!runWithTerminal(tools[t], plan, run)) {
        table.add(name, "failed");
        continue;
      }
      if (fastRates[t] == 0.0) fastRates[t] = run.rate;
      const std::string share =
          fastRates[t] > 0.0 ? fixed(run.rate / fastRates[t], 3) + " of the fast rate" : "";
      table.add(name + ": exchanges", fixed(run.rate, 2) + " /s",
                share + (plan.rateBefore > 0.0 || plan.unread ? " (goal: 0.98 or more)" : ""));
      table.add(name + ": stop key to the pass rate on screen", milliseconds3(run.stopToPassRate),
                plan.unread && !plan.filledFirst ? "goal: under 1 s; " + run.counts : run.counts);
      table.add(name + ": terminal output", fixed(run.bytesPerAttempt, 1) + " B/attempt",
                "read by the terminal, from the space bar to the last frame");
      if (plan.filledFirst) {
        table.add(name + ": stop key to the pass rate queued",
                  run.stopToQueue < 0 ? "never" : milliseconds3(run.stopToQueue),
                  "the end of the last exchange's settling (/proc/PID/syscall); goal: under one "
                  "exchange, ~101 ms");
        table.add(name + ": once read, the final counts shown", run.countsMatch ? "yes" : "NO",
                  run.counts);
      }
    }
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

// Every program's key comes after the same quiet. On a virtual machine, a processor that has
// been idle longer takes longer to wake (here from about 35 us after 0.2 ms to about 120 us
// after 0.1 s), and a key takes four wake-ups to reach the wire; a key that came sooner after
// the last activity than another program's would be timed on processors woken faster.
void quietBeforeKey() {
  std::this_thread::sleep_for(milliseconds(10));
}

// A byte to a general terminal comes after as long a quiet as rs422test's reply, which the tool
// shows at the end of a settling of 0.1 s.
void quietBeforeByte() {
  std::this_thread::sleep_for(milliseconds(100));
}

// One program timed from the wire to the screen and back, one sample at a time, so that the
// programs can take their samples in turn.
class Sampler {
 public:
  virtual ~Sampler() = default;
  virtual const std::string& name() const = 0;
  virtual bool start() = 0;
  virtual bool sample() = 0;
  virtual void addRows(Table& table) const = 0;
};

// rs422test in single tests with the benchmark as the controller: the space bar to the
// command on the wire, and the reply, sent whole just after the tool's clock reading has
// changed, to its text on the screen. The tool settles from its reading at the reply until
// the first reading past 0.1 s later; the benchmark works that moment out on a clock anchored
// as the tool's is.
class ToolSampler final : public Sampler {
 public:
  explicit ToolSampler(const MeasuredTool& measured)
      : measured_(measured),
        tool_(measured.program, port_.device(), "xterm-256color"),
        clock_(systemClockSources()) {}

  const std::string& name() const override { return measured_.name; }

  bool start() override {
    if (!port_.started() || !startAtForm(tool_)) return false;
    tool_.type("7");
    std::string init;
    if (!port_.receive(init, std::chrono::seconds(2))) return fail("no initialization", tool_);
    port_.send(":01");
    if (!tool_.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, "  On-Line"); })) {
      return fail("not on-line", tool_);
    }
    tool_.drain(milliseconds(150));
    return true;
  }

  bool sample() override {
    quietBeforeKey();
    port_.discard();
    const Clock::time_point key = Clock::now();
    tool_.type(" ");
    std::string command;
    const auto sent = port_.receive(command, std::chrono::seconds(2));
    if (!sent) return fail("no command", tool_);
    keyToWire_.push_back(secondsOf(*sent - key));
    if (!tool_.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Sending message"); })) {
      return fail("no \"Sending message\"", tool_);
    }
    const float reading = clock_.secondsSinceMidnight();
    sleepUntil(clock_.monotonicSeconds() +
               clock_.secondsUntilReading(std::nextafter(reading, kSecondsPerDay)) + 0.0015);
    const Clock::time_point reply = port_.send(":01WH7K2T");
    const float start = clock_.secondsSinceMidnight();
    const double settled =
        clock_.monotonicSeconds() + clock_.secondsUntilReading(firstReadingBeyond(start, 0.1F));
    if (!tool_.waitFor([](const VtScreen& s) { return s.hasAt(17, 5, "Received message"); })) {
      return fail("no reply shown", tool_);
    }
    const double shown = monotonicOf(tool_.lastReadAt());
    replyToScreen_.push_back(shown - settled);
    replyToScreenRaw_.push_back(shown - monotonicOf(reply));
    settling_.push_back(settled - monotonicOf(reply));
    tool_.drain(milliseconds(3));
    return true;
  }

  void addRows(Table& table) const override {
    const std::string& n = measured_.name;
    const Spread reply = spreadOf(replyToScreen_);
    const Spread raw = spreadOf(replyToScreenRaw_);
    const Spread settling = spreadOf(settling_);
    const Spread key = spreadOf(keyToWire_);
    table.add(n + ": reply to screen - settling, median", milliseconds3(reply.median),
              "the reply sent whole; the settling by the tool's clock readings");
    table.add(n + ": reply to screen - settling, p99", milliseconds3(reply.p99), "");
    table.add(n + ": reply to screen, median", milliseconds3(raw.median),
              "settling " + milliseconds3(settling.median) + " (median) of 100 ms by readings");
    table.add(n + ": space bar to the command on the wire, median", milliseconds3(key.median),
              "p99 " + milliseconds3(key.p99) + ", " + std::to_string(key.count) + " samples");
  }

  double keyToWireMedian() const { return spreadOf(keyToWire_).median; }
  double replyMedian() const { return spreadOf(replyToScreen_).median; }

 private:
  MeasuredTool measured_;
  PortOnPty port_;
  ToolOnPty tool_;
  TimeOfDayClock clock_;
  std::vector<double> replyToScreen_;  // minus the settling the tool's clock prescribes
  std::vector<double> replyToScreenRaw_;
  std::vector<double> settling_;
  std::vector<double> keyToWire_;
};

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

std::vector<std::string> argvWith(std::vector<std::string> argv, const std::string& device) {
  argv.push_back(device);
  return argv;
}

// A general serial terminal: a byte from the port to its screen, and a key to the wire.
class OtherSampler final : public Sampler {
 public:
  explicit OtherSampler(TerminalProgram program)
      : home_("rs422bench"),
        program_(std::move(program)),
        terminal_(argvWith(program_.argv, port_.device()),
                  plainEnvironment(home_.path().string())) {}

  const std::string& name() const override { return program_.name; }

  bool start() override {
    const std::string ready = program_.ready;
    if (!terminal_.waitFor([&](const VtScreen& s) {
          for (int row = 1; row <= 25; ++row) {
            if (s.text(row, 1, 80).find(ready) != std::string::npos) return true;
          }
          return false;
        })) {
      return fail("not ready", terminal_);
    }
    startUp_ = secondsOf(terminal_.lastReadAt() - terminal_.startedAt());
    terminal_.drain(milliseconds(200));
    const double cpuBefore = cpuSeconds(terminal_.pid());
    const long wakeUpsBefore = wakeUps(terminal_.pid());
    const Clock::time_point idleStart = Clock::now();
    terminal_.drain(milliseconds(5000), milliseconds(5000));
    idleCpu_ = (cpuSeconds(terminal_.pid()) - cpuBefore) / secondsSince(idleStart);
    idleWakeUps_ =
        static_cast<double>(wakeUps(terminal_.pid()) - wakeUpsBefore) / secondsSince(idleStart);
    return true;
  }

  // The key first, so that the program has been idle since its last sample, as rs422test has.
  bool sample() override {
    quietBeforeKey();
    port_.discard();
    const Clock::time_point key = Clock::now();
    terminal_.type("a");
    std::string bytes;
    const auto arrived = port_.receive(bytes, std::chrono::seconds(1));
    if (!arrived) return fail("no key on the wire", terminal_);
    keyToWire_.push_back(secondsOf(*arrived - key));
    quietBeforeByte();
    const long before = terminal_.bytesRead();
    const Clock::time_point sent = port_.send("A");
    if (!terminal_.waitFor([&](const VtScreen&) { return terminal_.bytesRead() > before; })) {
      return fail("no byte shown", terminal_);
    }
    byteToScreen_.push_back(secondsOf(terminal_.lastReadAt() - sent));
    std::this_thread::sleep_for(milliseconds(3));
    return true;
  }

  void addRows(Table& table) const override {
    const Spread byte = spreadOf(byteToScreen_);
    const Spread key = spreadOf(keyToWire_);
    table.add(program_.name + ": byte to screen, median", milliseconds3(byte.median),
              "p99 " + milliseconds3(byte.p99));
    table.add(program_.name + ": key to wire, median", milliseconds3(key.median),
              "p99 " + milliseconds3(key.p99) + ", " + std::to_string(key.count) + " samples");
    table.add(program_.name + ": idle CPU", fixed(100.0 * idleCpu_, 3) + " %",
              fixed(idleWakeUps_, 1) + " wake-ups/s, 5 s");
    table.add(program_.name + ": start-up to \"" + program_.ready + "\"", milliseconds3(startUp_),
              "peak memory " + std::to_string(peakResidentKb(terminal_.pid())) + " kB");
  }

  double keyToWireMedian() const { return spreadOf(keyToWire_).median; }
  double byteMedian() const { return spreadOf(byteToScreen_).median; }

 private:
  TemporaryDirectory home_;
  TerminalProgram program_;
  PortOnPty port_;
  ProgramOnPty terminal_;
  std::vector<double> byteToScreen_;
  std::vector<double> keyToWire_;
  double startUp_ = -1.0;
  double idleCpu_ = -1.0;
  double idleWakeUps_ = -1.0;
};

// The section runs twice: with the programs where the scheduler puts them, and then with the
// benchmark and every program on the one processor the benchmark is on. Which processors and
// kernel workers serve a program stays the same for a run, and their wake-ups can move one
// program's median against another's; on one processor, every program is placed alike, and
// what differs between them is their own work.
void measureReplyAndKeys(Table& table, bool oneProcessor) {
  constexpr int kSamples = 200;
  std::optional<OneProcessor> pinned;
  if (oneProcessor) pinned.emplace();
  const std::string placement =
      !oneProcessor ? "where the scheduler puts them"
      : pinned->processor() >= 0
          ? "they and the benchmark on processor " + std::to_string(pinned->processor())
          : "where the scheduler puts them: the affinity could not be set";
  table.section("From the wire to the screen and back (the benchmark plays the port, " +
                std::to_string(kSamples) + " samples each, the programs in turn, " + placement +
                ")");
  // Each program is started and made ready before the next starts, so that its start-up
  // time is its own; then they take their samples in turn.
  std::vector<std::unique_ptr<ToolSampler>> tools;
  std::vector<std::unique_ptr<OtherSampler>> others;
  std::vector<Sampler*> samplers;
  auto started = [&](Sampler* sampler) {
    if (!sampler->start()) {
      table.add(sampler->name(), "failed to start");
      return false;
    }
    samplers.push_back(sampler);
    return true;
  };
  for (const MeasuredTool& measured : measuredTools()) {
    tools.push_back(std::make_unique<ToolSampler>(measured));
    if (!started(tools.back().get())) return;
  }
  for (const TerminalProgram& program : otherPrograms()) {
    others.push_back(std::make_unique<OtherSampler>(program));
    if (!started(others.back().get())) return;
  }
  for (int i = 0; i < kSamples; ++i) {
    for (Sampler* sampler : samplers) {
      if (!sampler->sample()) {
        table.add(sampler->name(), "failed at sample " + std::to_string(i));
        return;
      }
    }
  }
  for (Sampler* sampler : samplers) sampler->addRows(table);
  for (const auto& tool : tools) {
    for (const auto& other : others) {
      const double gap = tool->keyToWireMedian() - other->keyToWireMedian();
      const double allowed = std::max(0.00005, 0.15 * other->keyToWireMedian());
      table.add(tool->name() + " - " + other->name() + ": key to wire, medians",
                fixed(gap * 1000.0, 3) + " ms",
                "goal: at most " + fixed(allowed * 1000.0, 3) + " ms (0.05 ms or 15 %)");
      table.add(tool->name() + " - " + other->name() + ": reply to screen, medians",
                fixed((tool->replyMedian() - other->byteMedian()) * 1000.0, 3) + " ms",
                "the reply's time after the settling against the byte's (goal: within 0.3)");
    }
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

// Every measured build in turn, sample by sample, so that a change of the machine's state
// between two builds' runs does not pass for a difference between them.
void measureStartUp(Table& table, const std::map<std::string, RepeatMemory>& repeated) {
  constexpr int kSamples = 31;
  table.section("Start-up and memory (" + std::to_string(kSamples) +
                " starts each, the builds in turn)");
  struct Starts {
    std::vector<double> times;
    long peakKb = -1;
    long anonymousKb = -1;
    long maxRss = -1;
  };
  const std::vector<MeasuredTool> tools = measuredTools();
  std::vector<Starts> starts(tools.size());
  for (int i = 0; i < kSamples; ++i) {
    for (std::size_t t = 0; t < tools.size(); ++t) {
      Starts& own = starts[t];
      ToolOnPty tool(tools[t].program, "/nonexistent/com1", "xterm-256color");
      if (!tool.waitFor(formShown)) {
        fail("no form", tool);
        continue;
      }
      own.times.push_back(secondsOf(tool.lastReadAt() - tool.startedAt()));
      tool.drain(milliseconds(50));
      own.peakKb = std::max(own.peakKb, peakResidentKb(tool.pid()));
      own.anonymousKb = std::max(own.anonymousKb, anonymousKb(tool.pid()));
      tool.type("x");
      ExitReport report = tool.finish();
      own.maxRss = std::max(own.maxRss, report.usage.ru_maxrss);
    }
  }
  for (std::size_t t = 0; t < tools.size(); ++t) {
    const std::string& n = tools[t].name;
    std::vector<double>& times = starts[t].times;
    if (!times.empty()) {
      std::sort(times.begin(), times.end());
      table.add(
          n + ": fork/exec to the full form", fixed(times[times.size() / 2] * 1000.0, 2) + " ms",
          "median of " + std::to_string(times.size()) + ", " + fixed(times.front() * 1000.0, 1) +
              " to " + fixed(times.back() * 1000.0, 1) + " ms");
    }
    table.add(n + ": peak memory at the form", std::to_string(starts[t].peakKb) + " kB",
              "VmHWM: the program's own memory and the pages of its files it mapped");
    table.add(n + ": own memory at the form", std::to_string(starts[t].anonymousKb) + " kB",
              "RssAnon: heap, stack and data");
    const auto after = repeated.find(n);
    if (after != repeated.end()) {
      table.add(n + ": peak memory after a repeated test",
                std::to_string(after->second.peakKb) + " kB", "VmHWM");
      table.add(n + ": own memory after a repeated test",
                std::to_string(after->second.anonymousKb) + " kB", "RssAnon");
    }
    table.add(n + ": ru_maxrss at exit", std::to_string(starts[t].maxRss) + " kB", "wait4");
  }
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
  uncachePrograms(measuredTools());
  std::map<std::string, RepeatMemory> memory;  // after a repeated test, by build
  if (wanted("exchanges")) measureExchanges(table, memory);
  if (wanted("slow")) measureSlowTerminal(table);
  if (wanted("latency")) {
    measureReplyAndKeys(table, false);
    measureReplyAndKeys(table, true);
  }
  if (wanted("idle")) measureIdle(table);
  if (wanted("response")) measureResponseTime(table);
  if (wanted("bytes")) measureBytes(table);
  if (wanted("start")) measureStartUp(table, memory);
  print(table);
  std::printf("\n(%.0f s in all)\n", secondsSince(start));
  return 0;
}
