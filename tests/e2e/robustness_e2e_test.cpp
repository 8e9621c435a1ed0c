// SPDX-License-Identifier: MIT
// On a real pseudo-terminal: an overflow costs one exchange, and a termination signal in a
// wait ends the program at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Gone, or a zombie that its parent has not yet reaped.
// Gone, or a zombie that its shell has not reaped yet. The process may go between the two
// looks: a stat file that can no longer be read means it has.
bool hasEnded(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char buffer[512];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return true;
  const std::string all(buffer, static_cast<std::size_t>(got));
  const std::size_t name = all.rfind(')');
  return name != std::string::npos && name + 2 < all.size() && all[name + 2] == 'Z';
}

TEST_F(EndToEnd, AFloodCostsOneOverflowAndTheNextExchangePasses) {
  // 1000 unsolicited bytes follow the answer to the initialization: twice the receive queue.
  ASSERT_NO_FATAL_FAILURE(startTool({"--flood", "1000"}));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  std::this_thread::sleep_for(milliseconds(1500));  // the flood's wire time at 9600 baud
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(24, 3, " 69 Communication buffer overflow: "));
  // Row 22 has the device and the reason whole: how many bytes were lost and discarded.
  EXPECT_TRUE(tmux.lastScreen().hasAt(22, 3, sim->link().string() + ": "))
      << tmux.lastScreen().dump();
  EXPECT_NE(tmux.lastScreen().row(22).find(" bytes lost, 512 waiting discarded"), std::string::npos)
      << tmux.lastScreen().dump();
  EXPECT_TRUE(tmux.lastScreen().hasAt(25, 3, "Press any key to continue"));
  tmux.type("k");
  ASSERT_TRUE(tmux.waitForText(24, 66, "  On-Line"));
  // The queue was emptied with the lost bytes: the next exchange reads only its own reply.
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(18, 5, "Response time "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(17, 28, ":01WH7K2T      ")) << tmux.lastScreen().dump();
  EXPECT_FALSE(tmux.lastScreen().contains("overflow")) << tmux.lastScreen().dump();
}

// The one child of `parent`, or 0.
pid_t onlyChild(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

TEST_F(EndToEnd, ATerminationSignalInTheReplyWaitEndsTheProgramAtOnce) {
  sim = std::make_unique<SimulatedController>(directory.path(), std::vector<std::string>{});
  ASSERT_TRUE(sim->started());
  const std::string command = "before=$(stty -g); " + toolCommand(sim->link().string()) +
                              "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then t=same; "
                              "else t=changed; fi; echo EXIT=$status TERMINAL=$t; sleep 30";
  ASSERT_NO_FATAL_FAILURE(startShell(command));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  const pid_t tool = onlyChild(std::stoi(tmux.paneValue("#{pane_pid}")));
  ASSERT_GT(tool, 0);
  sim->pause();  // no answer: the tool waits the whole reply limit of 2 s
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(17, 5, "Sending message   "));
  std::this_thread::sleep_for(milliseconds(300));
  const steady_clock::time_point sent = steady_clock::now();
  ASSERT_EQ(::kill(tool, SIGTERM), 0);
  while (!hasEnded(tool) && steady_clock::now() - sent < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent);
  EXPECT_LT(took.count(), 100) << "the reply wait ran on after SIGTERM";
  sim->resume();
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("EXIT="); },
                                 "the exit status"));
  EXPECT_TRUE(tmux.lastScreen().contains("EXIT=143 TERMINAL=same")) << tmux.lastScreen().dump();
  EXPECT_FALSE(tmux.lastScreen().contains("Ambrell")) << tmux.lastScreen().dump();
}

}  // namespace
}  // namespace rs422::e2e
