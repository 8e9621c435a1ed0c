// SPDX-License-Identifier: MIT
// rs422sim: the 7K2T controller simulated on a pseudo-terminal or a serial port.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "sim_device.hpp"
#include "sim_loop.hpp"
#include "sim_options.hpp"

namespace {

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
  signal(SIGPIPE, SIG_IGN);
}

// True once `pid` has gone; asks the system at most once a second.
class ProcessWatch {
 public:
  explicit ProcessWatch(long pid) : pid_(static_cast<pid_t>(pid)) {}

  bool gone() {
    if (pid_ <= 0) return false;
    auto now = std::chrono::steady_clock::now();
    if (now < nextCheck_) return false;
    nextCheck_ = now + std::chrono::seconds(1);
    return kill(pid_, 0) < 0 && errno == ESRCH;
  }

 private:
  pid_t pid_;
  std::chrono::steady_clock::time_point nextCheck_{};
};

// A symbolic link `link` to `target`, replacing an older symbolic link there.
bool makeLink(const std::string& link, const std::string& target) {
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      std::cerr << "rs422sim: " << link << " exists and is not a symbolic link\n";
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) < 0) {
    std::cerr << "rs422sim: symlink " << link << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

// Removes `link` only while it still leads to `target`.
void removeLink(const std::string& link, const std::string& target) {
  std::vector<char> buffer(target.size() + 2);
  ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
  if (length >= 0 && std::string(buffer.data(), static_cast<std::size_t>(length)) == target) {
    unlink(link.c_str());
  }
}

rs422::SimDevice openDevice(const rs422::SimOptions& options) {
  if (options.devicePath.empty()) return rs422::openPseudoTerminal();
  return rs422::openSerialDevice(options.devicePath, options.baud, options.parity,
                                 options.dataBits);
}

}  // namespace

int main(int argc, char** argv) {
  rs422::ParsedOptions parsed =
      rs422::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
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
    logFile.open(options.logPath, std::ios::app);
    if (!logFile) {
      std::cerr << "rs422sim: cannot open log " << options.logPath << "\n";
      return 1;
    }
  }
  std::ostream& log = options.logPath.empty() ? std::cout : logFile;

  installSignalHandlers();
  rs422::SimDevice device;
  try {
    device = openDevice(options);
  } catch (const std::system_error& error) {
    std::cerr << "rs422sim: " << error.what() << "\n";
    return 1;
  }
  if (!options.linkPath.empty() && !makeLink(options.linkPath, device.path)) {
    rs422::closeDevice(device);
    return 1;
  }
  std::cout << device.path << std::endl;

  ProcessWatch watch(options.exitWithPid);
  rs422::LoopResult result = rs422::runSimulator(
      options, device, log, [&watch] { return stopSignal != 0 || watch.gone(); });

  log << rs422::summaryLine(result.counters) << std::endl;
  if (!options.linkPath.empty()) removeLink(options.linkPath, device.path);
  rs422::closeDevice(device);
  if (!result.failure.empty()) {
    std::cerr << "rs422sim: " << result.failure << "\n";
    return 1;
  }
  return 0;
}
