// SPDX-License-Identifier: MIT
// The scenarios of the virtual bench: the tool in a QEMU guest on the 8250 driver's ttyS1
// and ftdi_sio's ttyUSB0, rs422sim on the host side of each. Every test boots a guest of its
// own. The figures (boot time, rates, response times, unplug to exit) go to standard output
// as "figure:" lines.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "rig/guest_machine.hpp"
#include "support/json_reader.hpp"
#include "support/simulator_process.hpp"

namespace rs422::rig {
namespace {

using e2e::ScreenCapture;
using testing::JsonValue;
using namespace std::chrono_literals;

constexpr int kBatchAttempts = 200;

void figure(const std::string& text) {
  std::cout << "figure: " << text << std::endl;
}

// The host side of a guest's port held open, raw, for the whole test: QEMU's usb-serial
// detaches the adapter whenever nothing holds its pseudo-terminal, and the simulators come
// and go between runs.
class PortHolder {
 public:
  explicit PortHolder(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    termios raw{};
    ::tcgetattr(fd_, &raw);
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL;
    ::tcsetattr(fd_, TCSANOW, &raw);
  }
  ~PortHolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Port {
  const char* device;   // in the guest
  const char* chardev;  // its QEMU chardev
  const char* name;     // for files and figures
};
constexpr Port kUart{"/dev/ttyS1", "s1", "ttyS1"};
constexpr Port kUsb{"/dev/ttyUSB0", "u1", "ttyUSB0"};

class Rig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(guest.boot());
    figure("boot " + std::to_string(guest.bootSeconds()) + " s to the guest's shell");
    for (const Port& port : {kUart, kUsb}) {
      hostSide[port.chardev] = guest.chardevPath(port.chardev);
      ASSERT_FALSE(hostSide[port.chardev].empty()) << "no pty behind " << port.chardev;
      holders.push_back(std::make_unique<PortHolder>(hostSide[port.chardev]));
      ASSERT_TRUE(holders.back()->held()) << hostSide[port.chardev];
    }
    const GuestResult adapter = guest.run("await_path /dev/ttyUSB0 20", 30s);
    ASSERT_EQ(adapter.status, 0) << "ttyUSB0 did not appear\n" << adapter.output;
  }

  std::unique_ptr<HostSimulator> simulator(const Port& port, const std::string& tag,
                                           std::vector<std::string> flags) {
    return std::make_unique<HostSimulator>(
        hostSide[port.chardev], directory.path() / ("sim-" + tag + ".log"), std::move(flags));
  }
  std::string guestFile(const std::string& path) { return guest.run("cat " + path).output; }
  // Unplugs the adapter; the guest sees "USB disconnect".
  void unplug() {
    const std::string reply =
        guest.qmp("{\"execute\":\"device_del\",\"arguments\":{\"id\":\"" + adapterId + "\"}}");
    ASSERT_NE(reply.find("\"return\""), std::string::npos) << reply;
  }
  // Plugs a new adapter into the same pseudo-terminal.
  void replug() {
    adapterId = "ftdi" + std::to_string(++replugs);
    const std::string reply = guest.qmp(
        "{\"execute\":\"device_add\",\"arguments\":{\"driver\":\"usb-serial\","
        "\"chardev\":\"u1\",\"id\":\"" +
        adapterId + "\"}}");
    ASSERT_NE(reply.find("\"return\""), std::string::npos) << reply;
  }

  testing::TemporaryDirectory directory;
  GuestMachine guest{directory.path()};
  std::map<std::string, std::string> hostSide;
  std::vector<std::unique_ptr<PortHolder>> holders;
  std::string adapterId = "ftdi";
  int replugs = 0;
};

JsonValue parsed(const std::string& text) {
  std::string error;
  const std::optional<JsonValue> value = testing::parseJson(text, &error);
  EXPECT_TRUE(value) << error << "\n" << text;
  return value ? *value : JsonValue{};
}

std::string rateFigure(const std::string& where, const JsonValue& summary) {
  std::ostringstream out;
  out.precision(3);
  const double attempts = summary["attempts"].number;
  const double seconds = summary["seconds"].number;
  const JsonValue& times = summary["response_us"];
  out << where << ": " << attempts << " exchanges in " << seconds << " s, " << attempts / seconds
      << " a second; response ms min " << times["min"].number / 1000 << " median "
      << times["median"].number / 1000 << " p95 " << times["p95"].number / 1000 << " max "
      << times["max"].number / 1000;
  return out.str();
}

void expectCountsOfTheSimulator(const std::map<std::string, long>& simulated,
                                const JsonValue& summary, const std::string& where) {
  ASSERT_FALSE(simulated.empty()) << where << ": the simulator wrote no summary";
  // The simulator counts the initialization and its answer too.
  EXPECT_EQ(simulated.at("messages"), summary["attempts"].number + 1) << where;
  EXPECT_EQ(simulated.at("replies"), summary["passes"].number + summary["failures"].number + 1)
      << where;
  EXPECT_EQ(simulated.at("dropped"), summary["no_replies"].number) << where;
}

struct LinkSetting {
  const char* baud;
  const char* parity;
  const char* dataBits;
};

// Scenario 1: 200 exchanges over each driver, both at once, at 9600 N81 and at 1200 E71, with
// one reply in twenty dropped; beside them the same run on a host pseudo-terminal.
TEST_F(Rig, BatchRunsOverBothDriversCountWhatTheSimulatorCounted) {
  for (const LinkSetting& link : {LinkSetting{"9600", "N", "8"}, LinkSetting{"1200", "E", "7"}}) {
    const std::string setting = std::string(link.baud) + link.parity + link.dataBits + "1";
    const std::vector<std::string> simFlags{
        "--baud",      link.baud, "--parity", link.parity, "--data-bits",
        link.dataBits, "--drop",  "5",        "--seed",    "3"};
    const std::string arguments = "--batch --count " + std::to_string(kBatchAttempts) +
                                  " --expect 7K2T --json --quiet --baud " + link.baud +
                                  " --parity " + link.parity;

    // The pseudo-terminal run on the host, at the same time.
    const testing::TemporaryDirectory ptyDirectory;
    testing::SimulatorProcess ptySim(rigFile("RS422_RIG_SIM"), ptyDirectory.path(), simFlags);
    ASSERT_TRUE(ptySim.started());
    std::future<e2e::CommandResult> ptyRun = std::async(std::launch::async, [&] {
      return e2e::runCommand({"sh", "-c",
                              "exec '" + rigFile("RS422_RIG_TOOL") + "' " + arguments + " '" +
                                  ptySim.link().string() + "' 2>/dev/null"},
                             600s);
    });

    std::map<std::string, std::unique_ptr<HostSimulator>> sims;
    for (const Port& port : {kUart, kUsb}) {
      sims[port.name] = simulator(port, std::string(port.name) + "-" + setting, simFlags);
      ASSERT_TRUE(sims[port.name]->running());
    }
    const GuestResult runs =
        guest.run("( rs422test " + arguments +
                      " /dev/ttyS1 > ttyS1.json 2> ttyS1.err; echo $? > ttyS1.rc ) &" +
                      " rs422test " + arguments + " /dev/ttyUSB0 > ttyUSB0.json 2> ttyUSB0.err;" +
                      " echo $? > ttyUSB0.rc; wait",
                  600s);
    ASSERT_EQ(runs.status, 0) << runs.output;

    for (const Port& port : {kUart, kUsb}) {
      const std::string where = std::string(port.name) + " " + setting;
      const std::string name = port.name;
      const JsonValue summary = parsed(guestFile(name + ".json"));
      EXPECT_EQ(guestFile(name + ".err"), "") << where;
      EXPECT_EQ(summary["outcome"].text, "completed") << where;
      EXPECT_EQ(summary["attempts"].number, kBatchAttempts) << where;
      EXPECT_EQ(summary["failures"].number, 0) << where;
      // Status 0 when no reply was dropped, 1 below the minimum of 100 %.
      const std::string wanted = summary["no_replies"].number > 0 ? "1\n" : "0\n";
      EXPECT_EQ(guestFile(name + ".rc"), wanted) << where;
      expectCountsOfTheSimulator(sims[name]->stopAndSummarize(), summary, where);
      figure(rateFigure(where, summary));
    }

    const e2e::CommandResult host = ptyRun.get();
    const JsonValue ptySummary = parsed(host.output);
    EXPECT_EQ(ptySummary["attempts"].number, kBatchAttempts);
    figure(rateFigure("pty " + setting, ptySummary));
  }
}

// Scenario 2: --list names the two UARTs with their type and the adapter with its driver and
// USB ids, leaves out the UART ports with no UART, and opens none of the devices.
TEST_F(Rig, ListNamesTheGuestsPortsWithTheirHardwareAndOpensNone) {
  const GuestResult listing = guest.run(
      "rs422rigprobe --watch 3 /dev/ttyS1 /dev/ttyS2 /dev/ttyUSB0 > opens.txt & await_text"
      " opens.txt watching 5; rs422test --list; echo status $?; wait; echo opened:; cat opens.txt");
  ASSERT_EQ(listing.status, 0) << listing.output;
  const std::string& out = listing.output;
  EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)/dev/ttyS0 +- +serial +uart 16550A\n")))
      << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\n/dev/ttyS1 +- +serial +uart 16550A\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\n/dev/ttyUSB0 +- +ftdi_sio +usb 0403:6001\n")))
      << out;
  EXPECT_EQ(out.find("ttyS2 "), std::string::npos) << out;
  EXPECT_EQ(out.find("ttyS3 "), std::string::npos) << out;
  EXPECT_NE(out.find("status 0\nopened:\nwatching\nwatched\n"), std::string::npos)
      << "no device opened\n"
      << out;

  // The watch sees an open when there is one. It lasts long enough for the second probe to
  // start and open the port under TCG on a busy host.
  const GuestResult control = guest.run(
      "rs422rigprobe --watch 10 /dev/ttyS1 > opens.txt & await_text opens.txt watching 5;"
      " rs422rigprobe --open /dev/ttyS1 9600 N > /dev/null; wait; cat opens.txt");
  EXPECT_NE(control.output.find("opened /dev/ttyS1\n"), std::string::npos) << control.output;
}

// The guest's sysfs view of the low-latency setting: the adapter's latency timer, and the
// UART's port flags, in which ASYNC_LOW_LATENCY is 0x2000.
std::string lowLatencyReadings() {
  return "cat /sys/bus/usb-serial/devices/ttyUSB0/latency_timer; cat /sys/class/tty/ttyS1/flags";
}

// Scenario 3 and the low-latency flag on both drivers: set while the tool holds the port,
// as it was once the tool has closed it.
TEST_F(Rig, LowLatencyHoldsWhileThePortIsOpenAndIsRestoredOnClose) {
  const std::string before = guest.run(lowLatencyReadings()).output;
  std::istringstream beforeLines(before);
  std::string latencyBefore;
  std::string flagsBefore;
  beforeLines >> latencyBefore >> flagsBefore;
  ASSERT_FALSE(flagsBefore.empty()) << before;
  ASSERT_EQ(std::stoul(flagsBefore, nullptr, 16) & 0x2000, 0U) << before;

  auto uart = simulator(kUart, "uart", {});
  auto usb = simulator(kUsb, "usb", {});
  const GuestResult held = guest.run(
      "rs422test --batch --count 40 --quiet --expect 7K2T --log s1.jsonl /dev/ttyS1 > /dev/null"
      " 2>&1 & uart=$!; rs422test --batch --count 40 --quiet --expect 7K2T --log u1.jsonl"
      " /dev/ttyUSB0 > /dev/null 2>&1 &"
      " usb=$!; await_text s1.jsonl on-line 10 && await_text u1.jsonl on-line 10 && " +
          lowLatencyReadings() + "; wait $uart; echo uart $?; wait $usb; echo usb $?",
      120s);
  ASSERT_EQ(held.status, 0) << held.output;
  std::istringstream heldLines(held.output);
  std::string latencyHeld;
  std::string flagsHeld;
  heldLines >> latencyHeld >> flagsHeld;
  EXPECT_EQ(latencyHeld, "1") << held.output;
  EXPECT_EQ(std::stoul(flagsHeld, nullptr, 16) & 0x2000, 0x2000U) << held.output;
  EXPECT_NE(held.output.find("uart 0\nusb 0\n"), std::string::npos) << held.output;

  EXPECT_EQ(guest.run(lowLatencyReadings()).output, before) << "as before the tool opened them";
  figure("latency_timer of ttyUSB0: " + latencyBefore + " before, " + latencyHeld +
         " while held, " + latencyBefore + " after; ttyS1 flags " + flagsBefore + ", " + flagsHeld +
         " while held");
}

// What the real drivers take and report that a pseudo-terminal does not: 7 data bits with
// even and odd parity, DTR on and RTS off read back on the port's own descriptor, the
// receive-error counters and the low-latency flag. The probe opens the device as the tool's
// serial port does; the real tool then runs on it, the UART's lines read from the kernel's
// table, which opens nothing.
TEST_F(Rig, BothDriversTakeSevenDataBitsWithParityAndReadBackTheLines) {
  struct Case {
    Port port;
    const char* parity;
    const char* termios;
  };
  for (const Case& c : {Case{kUart, "E", "termios 7 even"}, Case{kUart, "O", "termios 7 odd"},
                        Case{kUsb, "E", "termios 7 even"}, Case{kUsb, "O", "termios 7 odd"}}) {
    const std::string where = std::string(c.port.name) + " 1200" + c.parity + "71";
    auto sim =
        simulator(c.port, where, {"--baud", "1200", "--parity", c.parity, "--data-bits", "7"});
    const std::string device = c.port.device;
    const std::string parity = c.parity;
    const GuestResult probe = guest.run("rs422rigprobe --open " + device + " 1200 " + parity);
    EXPECT_EQ(probe.status, 0) << where << "\n" << probe.output;
    for (const std::string& line : {std::string(c.termios), std::string("modem DTR=1 RTS=0"),
                                    std::string("icount frame=0 overrun=0 parity=0 brk=0"),
                                    std::string("serial low_latency=1")}) {
      EXPECT_NE(probe.output.find(line), std::string::npos) << where << "\n" << probe.output;
    }
    figure(where + " read back: " + std::regex_replace(probe.output, std::regex("\n"), "; "));

    const GuestResult run = guest.run(
        "rm -f probe.jsonl; rs422test --batch --count 5 --quiet --expect 7K2T --baud 1200"
        " --parity " +
            parity + " --log probe.jsonl " + device +
            " > /dev/null 2>&1 & tool=$!; await_text probe.jsonl on-line 10 &&"
            " grep '^1:' /proc/tty/driver/serial; wait $tool; echo status $?",
        60s);
    EXPECT_NE(run.output.find("status 0\n"), std::string::npos) << where << "\n" << run.output;
    if (c.port.device == kUart.device) {
      // The kernel's table shows the lines the UART drives: DTR on, RTS off.
      EXPECT_TRUE(std::regex_search(run.output, std::regex("\\|DTR[|\n]"))) << run.output;
      EXPECT_EQ(run.output.find("RTS"), std::string::npos) << run.output;
    }
  }

  // The pseudo-terminal has none of it.
  const testing::TemporaryDirectory ptyDirectory;
  testing::SimulatorProcess ptySim(rigFile("RS422_RIG_SIM"), ptyDirectory.path(), {});
  ASSERT_TRUE(ptySim.started());
  const e2e::CommandResult pty =
      e2e::runCommand({rigFile("RS422_RIG_PROBE"), "--open", ptySim.link().string(), "1200", "E"});
  EXPECT_EQ(pty.status, 0) << pty.output;
  for (const char* line : {"modem absent", "icount absent", "serial absent"}) {
    EXPECT_NE(pty.output.find(line), std::string::npos) << pty.output;
  }
  figure("pty read back: " + std::regex_replace(pty.output, std::regex("\n"), "; "));
}

double uptimeOf(const std::string& kernelLine) {
  std::smatch match;
  if (!std::regex_search(kernelLine, match, std::regex("\\[ *([0-9]+\\.[0-9]+)\\]"))) return -1;
  return std::stod(match[1].str());
}

// Scenario 4: the adapter pulled out in the middle of a batch run. The kernel's lines and the
// run's end are all read on the guest's clock, from its kernel log. The second is counted from
// the kernel's "USB disconnect", or, where ftdi_sio says it "failed to get modem status", from
// then: the modem status that a send reads first, in flight when the adapter goes, can hold
// the run's system call (and the driver's own removal of ttyUSB0) until the driver's 5 s limit
// on the request, and no program returns from that sooner.
TEST_F(Rig, AnUnplugMidBatchEndsTheRunWithinASecondWithItsReports) {
  auto sim = simulator(kUsb, "unplug", {});
  guest.run(
      "( rs422test --batch --count 200 --expect 7K2T --json --quiet --junit unplug.xml"
      " --log unplug.jsonl /dev/ttyUSB0 > unplug.json 2> unplug.err;"
      " echo \"rs422rig: batch ended with status $?\" > /dev/kmsg; times > unplug.times ) &");
  ASSERT_EQ(
      guest
          .run("until [ $(grep -c '\"exchange\"' unplug.jsonl 2>/dev/null || echo 0) -ge 10 ];"
               " do sleep 0.1; done",
               30s)
          .status,
      0);
  unplug();
  const GuestResult ended = guest.run(
      "wait; dmesg | grep -E 'USB disconnect|failed to get modem status|rs422rig: batch ended'",
      30s);
  ASSERT_EQ(ended.status, 0) << ended.output;
  std::istringstream lines(ended.output);
  double disconnect = -1;
  double heldUntil = -1;
  double exited = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("USB disconnect") != std::string::npos) disconnect = uptimeOf(line);
    if (line.find("failed to get modem status") != std::string::npos) heldUntil = uptimeOf(line);
    if (line.find("batch ended with status 3") != std::string::npos) exited = uptimeOf(line);
  }
  ASSERT_GE(disconnect, 0) << ended.output;
  ASSERT_GE(exited, 0) << "status 3\n" << ended.output << guestFile("unplug.err");
  const double released = std::max(disconnect, heldUntil);
  EXPECT_LT(exited - released, 1.0) << ended.output;
  figure("unplug to exit " + std::to_string(exited - disconnect) + " s on the guest's clock");
  if (heldUntil >= 0) {
    figure("ftdi_sio held the modem status request " + std::to_string(heldUntil - disconnect) +
           " s after the unplug; its failure to exit " + std::to_string(exited - heldUntil) + " s");
  }

  // The processor time it used, user and system (the second line of the shell's `times`).
  // Under TCG on a loaded host the guest counts the time its processor was held up too, so
  // this is a figure; the outage with --reconnect is where a wait could spin, and is checked.
  std::smatch times;
  const std::string used = guestFile("unplug.times");
  ASSERT_TRUE(
      std::regex_search(used, times, std::regex("\n([0-9]+)m([0-9.]+)s ([0-9]+)m([0-9.]+)s")))
      << used;
  const double cpu = std::stod(times[1]) * 60 + std::stod(times[2]) + std::stod(times[3]) * 60 +
                     std::stod(times[4]);
  figure("the unplugged run used " + std::to_string(cpu) + " s of processor time");

  const std::string err = guestFile("unplug.err");
  EXPECT_NE(err.find("/dev/ttyUSB0"), std::string::npos) << err;
  const JsonValue summary = parsed(guestFile("unplug.json"));
  EXPECT_EQ(summary["outcome"].text, "link-failed") << guestFile("unplug.json");
  EXPECT_EQ(summary["link_failure"]["device"].text, "/dev/ttyUSB0");
  EXPECT_EQ(summary["status"].number, 3);
  EXPECT_GE(summary["attempts"].number, 10);
  EXPECT_LT(summary["attempts"].number, 200);
  const std::string junit = guestFile("unplug.xml");
  EXPECT_NE(junit.find("errors=\"1\""), std::string::npos) << junit;
  const std::string log = guestFile("unplug.jsonl");
  EXPECT_NE(log.find("\"event\":\"failure\""), std::string::npos) << log;
  EXPECT_NE(log.rfind("\"event\":\"end\""), std::string::npos) << log;
  std::cout << "stderr of the unplugged run: " << err;
}

// Scenario 5: the adapter unplugged mid-batch and plugged back 3 s later; with --reconnect
// the run goes on-line again and completes its count, the outage in its reports.
TEST_F(Rig, WithReconnectARunOutlastsAnUnplugAndCompletesItsCount) {
  auto sim = simulator(kUsb, "reconnect", {});
  guest.run(
      "rs422test --batch --count 60 --expect 7K2T --json --quiet --reconnect 10 --junit"
      " back.xml --log back.jsonl /dev/ttyUSB0 > back.json 2> back.err & echo $! > back.pid");
  ASSERT_EQ(guest
                .run("until [ $(grep -c '\"exchange\"' back.jsonl 2>/dev/null || echo 0) -ge 10 ];"
                     " do sleep 0.1; done",
                     30s)
                .status,
            0);
  // The tool's processor time (user and system, in ticks of 10 ms) across the outage: the
  // wait tries the path every 0.1 s and sleeps in between.
  const std::string ticks = "cut -d' ' -f14,15 /proc/$(cat back.pid)/stat";
  unplug();
  ASSERT_EQ(guest.run("until dmesg | grep -q 'USB disconnect'; do sleep 0.1; done", 10s).status, 0);
  std::this_thread::sleep_for(500ms);
  const std::string before = guest.run(ticks).output;
  std::this_thread::sleep_for(2500ms);
  const std::string after = guest.run(ticks).output;
  replug();
  const GuestResult ended = guest.run(
      "wait $(cat back.pid); echo $?; dmesg | grep -E 'USB disconnect|now attached to ttyUSB0' |"
      " tail -2",
      120s);
  std::istringstream beforeTicks(before);
  std::istringstream afterTicks(after);
  long user0 = -1, system0 = -1, user1 = -1, system1 = -1;
  beforeTicks >> user0 >> system0;
  afterTicks >> user1 >> system1;
  ASSERT_GE(user0, 0) << before;
  ASSERT_GE(user1, 0) << after;
  const double waitingCpu = static_cast<double>((user1 - user0) + (system1 - system0)) / 100.0;
  figure("reconnect wait: " + std::to_string(waitingCpu) +
         " s of processor time in about 2.5 s of outage");
  EXPECT_LT(waitingCpu, 0.5) << "an idle wait, not a spin: " << before << " -> " << after;
  ASSERT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(ended.output.substr(0, 2), "1\n") << "one attempt lost: below 100 %\n"
                                              << ended.output << guestFile("back.err");
  const JsonValue summary = parsed(guestFile("back.json"));
  EXPECT_EQ(summary["outcome"].text, "completed");
  EXPECT_EQ(summary["attempts"].number, 60);
  EXPECT_EQ(summary["failures"].number, 1) << "the attempt in flight";
  ASSERT_EQ(summary["outages"].items.size(), 1U) << guestFile("back.json");
  const JsonValue& outage = summary["outages"].items[0];
  EXPECT_TRUE(outage["recovered"].boolean);
  EXPECT_EQ(outage["failure"]["device"].text, "/dev/ttyUSB0");
  EXPECT_GE(outage["seconds"].number, 3.0);
  EXPECT_NE(guestFile("back.xml").find("name=\"outages\" value=\"1\""), std::string::npos);
  EXPECT_NE(guestFile("back.jsonl").find("\"event\":\"outage\""), std::string::npos);

  std::istringstream lines(ended.output);
  double disconnect = -1;
  double attached = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("USB disconnect") != std::string::npos) disconnect = uptimeOf(line);
    if (line.find("now attached") != std::string::npos) attached = uptimeOf(line);
  }
  figure("reconnect: outage of " + std::to_string(outage["seconds"].number) +
         " s by the tool's clock; the adapter was away " + std::to_string(attached - disconnect) +
         " s by the guest kernel's, so on-line again " +
         std::to_string(outage["seconds"].number - (attached - disconnect)) +
         " s after it was back");
}

// The form at the start and on-line, in a local tmux with the tool on a host pseudo-terminal,
// to compare with the guest's.
struct LocalScreens {
  ScreenCapture start;
  ScreenCapture onLine;
  ScreenCapture repeatSet;  // mode Repeat, the replies to carry 7K2T
};

void setUpRepeat(e2e::TmuxSession& tmux) {
  tmux.type("o");
  EXPECT_TRUE(tmux.waitForText(11, 24, " Received data "));
  tmux.type("r");
  tmux.type("7K2T");
  tmux.press("Enter");
  EXPECT_TRUE(tmux.waitForText(12, 29, "7K2T"));
}

LocalScreens localScreens() {
  const testing::TemporaryDirectory local;
  testing::SimulatorProcess sim(rigFile("RS422_RIG_SIM"), local.path(), {});
  e2e::TmuxSession tmux(local.path());
  LocalScreens screens;
  EXPECT_TRUE(sim.started());
  tmux.start("env TERM=tmux-256color RS422_COM1=" + sim.link().string() + " '" +
             rigFile("RS422_RIG_TOOL") + "'");
  EXPECT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  screens.start = tmux.capture();
  tmux.type("7");
  EXPECT_TRUE(tmux.waitForText(24, 66, "  On-Line"));
  screens.onLine = tmux.capture();
  setUpRepeat(tmux);
  screens.repeatSet = tmux.capture();
  tmux.type("x");
  return screens;
}

::testing::AssertionResult sameCells(const ScreenCapture& guest, const ScreenCapture& local) {
  for (int row = 1; row <= e2e::kRows; ++row) {
    for (int column = 1; column <= e2e::kColumns; ++column) {
      const e2e::Cell& a = guest.cell(row, column);
      const e2e::Cell& b = local.cell(row, column);
      if (a.glyph != b.glyph || a.foreground != b.foreground || a.background != b.background ||
          a.bold != b.bold || a.blink != b.blink) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " differs; guest:\n"
               << guest.dump() << "local:\n"
               << local.dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Scenario 6: the form on the guest's console, shown in a tmux pane on the host, over the
// UART and then the adapter; the adapter pulled out and put back.
TEST_F(Rig, TheFormRunsOverBothDriversAndSaysWhenTheAdapterGoes) {
  const LocalScreens local = localScreens();
  auto uart = simulator(kUart, "form-uart", {});
  auto usb = simulator(kUsb, "form-usb", {});
  e2e::TmuxSession& pane = guest.pane();
  const int form = guest.start("clear; RS422_COM1=/dev/ttyS1 RS422_COM2=/dev/ttyUSB0 rs422test");
  ASSERT_TRUE(pane.waitForText(24, 66, " Off-Line", 20s));
  EXPECT_TRUE(sameCells(pane.capture(), local.start));
  pane.type("7");
  ASSERT_TRUE(pane.waitForText(24, 66, "  On-Line", 10s));
  EXPECT_TRUE(sameCells(pane.capture(), local.onLine));

  // A repeated test on the UART: it counts passes until a key stops it.
  setUpRepeat(pane);
  EXPECT_TRUE(sameCells(pane.capture(), local.repeatSet));
  pane.type(" ");
  std::this_thread::sleep_for(3s);
  pane.type("k");
  ASSERT_TRUE(pane.waitForText(23, 5, "Pass Rate : 100.00 %", 10s));

  // Off-line, COM2 (the adapter), on-line, and a repeated test that the unplug cuts short.
  pane.type("7");
  ASSERT_TRUE(pane.waitForText(24, 66, " Off-Line"));
  pane.type("t");
  ASSERT_TRUE(pane.waitForText(6, 69, "com2"));
  pane.type("7");
  ASSERT_TRUE(pane.waitForText(24, 66, "  On-Line", 10s));
  pane.type(" ");
  std::this_thread::sleep_for(2s);
  unplug();
  ASSERT_TRUE(pane.waitForText(22, 3, "/dev/ttyUSB0: ", 10s));
  // The failure alone on a cleared screen, once the terminal has all of it.
  std::this_thread::sleep_for(1s);
  const ScreenCapture failed = pane.capture();
  std::cout << "the form after the unplug:\n" << failed.dump();
  for (int row = 1; row <= e2e::kRows; ++row) {
    if (row == 22 || row == 24 || row == 25) continue;
    EXPECT_EQ(failed.row(row), std::string(e2e::kColumns, ' ')) << "row " << row;
  }
  EXPECT_TRUE(failed.hasAt(24, 3, " 25 Device fault: /dev/ttyUSB0: ")) << failed.dump();

  // With a new adapter in, "7" goes on-line again.
  replug();
  std::this_thread::sleep_for(4s);
  pane.type("k");
  ASSERT_TRUE(pane.waitForText(24, 66, " Off-Line", 10s));
  pane.type("7");
  EXPECT_TRUE(pane.waitForText(24, 66, "  On-Line", 10s));
  pane.type("x");
  EXPECT_EQ(guest.wait(form, 10s).status, 0) << pane.capture().dump();
}

}  // namespace
}  // namespace rs422::rig
