// SPDX-License-Identifier: MIT
// rs422test on a pseudo-terminal that the test reads, or leaves unread, itself: tmux reads its
// panes at once, and a stopped tmux would take no keys either.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/program_on_pty.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using std::chrono::milliseconds;
using testing::ProgramOnPty;
using testing::VtScreen;

// The commands of the repeated test that the simulator has received.
int commandsReceived(const SimulatedController& sim) {
  return sim.logLinesWith(" rx ^BRWH1^Cb");
}

int shownCount(const VtScreen& s, int row, int column) {
  std::istringstream in(s.text(row, column, 7));
  int value = 0;
  in >> value;
  return value;
}

TEST(EndToEndOnPty, ARepeatedTestGoesOnWhileTheTerminalIsNotReadAndOnceReadShowsItsCounts) {
  TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  ProgramOnPty tool({RS422TEST_PATH}, testing::toolEnvironment(sim.link().string()));
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, " Off-Line"); }))
      << tool.screen().dump();
  tool.type("or7K2T\r7");
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) {
    return s.hasAt(12, 29, "7K2T") && s.hasAt(24, 66, "  On-Line");
  })) << tool.screen().dump();

  tool.stopReading();
  // The protocol to and fro, one key at a time, far more often than the pty can hold the
  // frames of: from here on the terminal takes nothing.
  for (int key = 0; key < 600; ++key) {
    tool.type("p");
    std::this_thread::sleep_for(milliseconds(2));
  }
  tool.type(" ");
  std::this_thread::sleep_for(milliseconds(3000));
  const int whileUnread = commandsReceived(sim);
  EXPECT_GE(whileUnread, 15) << "exchanges in 3 s with the terminal not read";
  tool.type("z");
  std::this_thread::sleep_for(milliseconds(500));
  const int total = commandsReceived(sim);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(commandsReceived(sim), total) << "the key stopped the test";

  tool.resumeReading();
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); }))
      << tool.screen().dump();
  tool.drain(milliseconds(100));
  const VtScreen& s = tool.screen();
  EXPECT_EQ(shownCount(s, 18, 25), total) << s.dump();
  EXPECT_TRUE(s.hasAt(23, 5, "Pass Rate : 100.00 %")) << s.dump();
  EXPECT_TRUE(s.hasAt(6, 24, "ASCII")) << "an even number of P\n" << s.dump();
  tool.type("x");
  EXPECT_EQ(tool.finish().status, 0);
}

}  // namespace
}  // namespace rs422::e2e
