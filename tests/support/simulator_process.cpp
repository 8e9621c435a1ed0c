// SPDX-License-Identifier: MIT
#include "support/simulator_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/child_process.hpp"

namespace rs422::testing {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& program,
                                   const std::filesystem::path& directory,
                                   std::vector<std::string> flags)
    : link_(directory / "com1"), log_(directory / "rs422sim.log") {
  std::vector<std::string> argv{program,       "--link",          link_.string(),          "--log",
                                log_.string(), "--exit-with-pid", std::to_string(getpid())};
  argv.insert(argv.end(), flags.begin(), flags.end());
  // Built before the fork, so the child only makes system calls until it becomes the simulator.
  std::vector<char*> pointers = argumentPointers(argv);
  pid_ = fork();
  // A failed fork leaves pid_ at -1 and started_ false, and the other methods then send no signal.
  if (pid_ < 0) return;
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      // Standard error is not redirected, so the simulator's complaints still reach the test's
      // output.
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    std::error_code ignored;
    // exists follows the link, so one that dangles does not count as a start.
    if (std::filesystem::exists(link_, ignored)) {
      started_ = true;
      return;
    }
    // A simulator that died early ends the wait at once; it is reaped here, so its pid is
    // forgotten.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

SimulatorProcess::~SimulatorProcess() {
  if (pid_ <= 0) return;
  // A paused process does not act on SIGTERM until it is continued, so SIGCONT goes along.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  reapOrKill(pid_, std::chrono::seconds(2));
}

int SimulatorProcess::logLinesWith(std::string_view part) const {
  // The log is read anew from its start at each call; one that cannot be opened counts as 0.
  std::ifstream log(log_);
  int count = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find(part) != std::string::npos) ++count;
  }
  return count;
}

void SimulatorProcess::pause() {
  // The check matters: kill with a pid of -1 would signal every process it may.
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void SimulatorProcess::resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

}  // namespace rs422::testing
