// SPDX-License-Identifier: MIT
// rs422sim: the 7K2T controller simulated on a pseudo-terminal or a serial port.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "held_link.hpp"
#include "platform/posix/locale_codeset.hpp"
#include "platform/shown_text.hpp"
#include "sim_device.hpp"
#include "sim_loop.hpp"
#include "sim_options.hpp"

namespace {

// Runs the simulator from command line to exit code. main reads the options, opens the log and the
// device, takes the link if one is asked for, then calls runSimulator with a stop test that turns
// true after a signal or once the watched process is gone. The handler and that test share only
// this flag, of a type that a signal handler may write. Bad options exit with 2, later failures
// with 1.
volatile std::sig_atomic_t stopSignal = 0;

void noteStopSignal(int) {
  stopSignal = 1;
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A write to a closed pipe then fails with an error instead of ending the process before the
  // link is removed.
  signal(SIGPIPE, SIG_IGN);
}

// True once `pid` has gone; asks the system at most once a second.
class ProcessWatch {
 public:
  explicit ProcessWatch(long pid) : pid_(static_cast<pid_t>(pid)) {}

  bool gone() {
    // kill takes 0 and negative ids as process groups, so they turn the watch off here.
    if (pid_ <= 0) return false;
    auto now = std::chrono::steady_clock::now();
    if (now < nextCheck_) return false;
    nextCheck_ = now + std::chrono::seconds(1);
    // Signal 0 sends nothing and only tests for the process. Only ESRCH means gone; EPERM means
    // that it exists but may not be signalled.
    return kill(pid_, 0) < 0 && errno == ESRCH;
  }

 private:
  pid_t pid_;
  std::chrono::steady_clock::time_point nextCheck_{};
};

rs422::SimDevice openDevice(const rs422::SimOptions& options) {
  if (options.devicePath.empty()) return rs422::openPseudoTerminal();
  return rs422::openSerialDevice(options.devicePath, options.baud, options.parity,
                                 options.dataBits);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // the character type only, for how refused values are cut
  rs422::ParsedOptions parsed =
      rs422::parseOptions(std::vector<std::string>(argv + 1, argv + argc), rs422::localeIsUtf8());
  if (!parsed.error.empty()) {
    std::cerr << "rs422sim: " << parsed.error << " (see --help)\n";
    return 2;
  }
  const rs422::SimOptions& options = parsed.options;
  if (options.help) {
    std::cout << rs422::helpText();
    return 0;
  }
  if (options.version) {
    std::cout << rs422::versionText() << "\n";
    return 0;
  }

  std::ofstream logFile;
  if (!options.logPath.empty()) {
    errno = 0;
    logFile.open(options.logPath, std::ios::app);
    if (!logFile) {
      const int reason = errno;  // the open's own, which the stream leaves as it was
      std::cerr << "rs422sim: cannot open log " << rs422::shownText(options.logPath)
                << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string())
                << "\n";
      return 1;
    }
  }
  std::ostream& log = options.logPath.empty() ? std::cout : logFile;

  // Installed before the device and link are made, so a signal during setup is kept in the flag
  // and the normal end still removes the link.
  installSignalHandlers();
  rs422::SimDevice device;
  try {
    device = openDevice(options);
  } catch (const std::system_error& error) {
    std::cerr << "rs422sim: " << rs422::shownText(error.what()) << "\n";
    return 1;
  }
  std::unique_ptr<rs422::HeldLink> link;
  if (!options.linkPath.empty()) {
    std::string error;
    link = rs422::HeldLink::take(options.linkPath, device.path, error);
    if (!link) {
      std::cerr << "rs422sim: " << error << "\n";
      rs422::closeDevice(device);
      return 1;
    }
  }
  // Printed and flushed after the link is made, so a program that reads this path can already use
  // the link.
  std::cout << device.path << std::endl;

  ProcessWatch watch(options.exitWithPid);
  rs422::LoopResult result = rs422::runSimulator(
      options, device, log, [&watch] { return stopSignal != 0 || watch.gone(); });

  log << rs422::summaryLine(result.counters) << std::endl;
  // The link goes before the device closes, so it does not lead to a closed device.
  link.reset();
  rs422::closeDevice(device);
  if (!result.failure.empty()) {
    std::cerr << "rs422sim: " << result.failure << "\n";
    return 1;
  }
  return 0;
}
