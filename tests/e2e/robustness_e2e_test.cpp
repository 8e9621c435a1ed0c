// On a real pseudo-terminal: an overflow costs one exchange, and a termination signal in a
// wait ends the program at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST_F(EndToEnd, AFloodCostsOneOverflowAndTheNextExchangePasses) {
  // 1000 unsolicited bytes follow the answer to the initialization: twice the receive queue.
  ASSERT_NO_FATAL_FAILURE(startTool({"--flood", "1000"}));
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  std::this_thread::sleep_for(milliseconds(1500));  // the flood's wire time at 9600 baud
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(24, 3, " 69 Communication buffer overflow: "));
  EXPECT_NE(tmux.lastScreen().row(24).find("bytes lost, 512 waiting discarded"), std::string::npos)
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

TEST_F(EndToEnd, ATerminationSignalInTheReplyWaitEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  const pid_t tool = std::stoi(tmux.paneValue("#{pane_pid}"));
  sim->pause();  // no answer: the tool waits the whole reply limit of 2 s
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(17, 5, "Sending message   "));
  std::this_thread::sleep_for(milliseconds(300));
  const steady_clock::time_point sent = steady_clock::now();
  ASSERT_EQ(::kill(tool, SIGTERM), 0);
  while (::kill(tool, 0) == 0 && steady_clock::now() - sent < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent);
  EXPECT_LT(took.count(), 100) << "the reply wait ran on after SIGTERM";
  sim->resume();
  EXPECT_EQ(tmux.paneValue("#{pane_dead_status}"), "143");
  // The terminal is given back: the form and its alternate screen are gone.
  EXPECT_FALSE(tmux.capture().contains("Ambrell")) << tmux.lastScreen().dump();
}

}  // namespace
}  // namespace rs422::e2e
