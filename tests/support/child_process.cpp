// SPDX-License-Identifier: MIT
#include "support/child_process.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace rs422::testing {

// Builds exec arrays and bounds the wait for children. The pointers reach into `texts`, which must
// stay alive and unchanged until exec.
std::vector<char*> argumentPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Polls every 5 ms, and stops too when the child is already reaped (ECHILD). The blocking wait
// after SIGKILL leaves no zombie.
void reapOrKill(pid_t pid, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace rs422::testing
