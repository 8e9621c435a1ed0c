// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into `argv`, which must outlive them. execvp needs the null at the end and
// does not write to the strings, which allows the const_cast.
std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for `pid` until `deadline`; kills it when the deadline passes. Returns the status.
int reap(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    // Checked after waitpid, so a child that has already ended keeps its status even past the
    // deadline.
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // The killed child is still waited for, so that no zombie is left.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void readUntilClosed(int fd, std::string& output, Clock::time_point deadline) {
  char buffer[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast rounds down: with 0.4 ms left it gives 0, and the added 1 makes poll sleep instead
    // of spinning.
    int ready = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    output.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  CommandResult result;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  // Built before the fork, so that the child allocates nothing.
  std::vector<char*> pointers = argumentPointers(argv);
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return result;
  }
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvp(pointers[0], pointers.data());
    // 127 is the shell's status for a command not found, so tmuxAvailable is false without tmux.
    _exit(127);
  }
  // With this write end open in the parent, the read would never see the end of the output.
  close(pipeEnds[1]);
  // One deadline covers reading and reaping together.
  Clock::time_point deadline = Clock::now() + limit;
  readUntilClosed(pipeEnds[0], result.output, deadline);
  close(pipeEnds[0]);
  result.status = reap(pid, deadline);
  return result;
}

bool tmuxAvailable() {
  return runCommand({"tmux", "-V"}).status == 0;
}

}  // namespace rs422::e2e
