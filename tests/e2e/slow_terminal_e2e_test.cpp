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

::testing::AssertionResult formShown(ProgramOnPty& tool) {
  if (tool.waitFor([](const VtScreen& s) { return s.hasAt(24, 66, " Off-Line"); })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no form\n" << tool.screen().dump();
}

// Mode Repeat with the expected data 7K2T, and on-line.
::testing::AssertionResult onLineInRepeatMode(ProgramOnPty& tool) {
  tool.type("or7K2T\r7");
  if (tool.waitFor([](const VtScreen& s) {
        return s.hasAt(12, 29, "7K2T") && s.hasAt(24, 66, "  On-Line");
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not on-line in mode Repeat\n" << tool.screen().dump();
}

TEST(EndToEndOnPty, ARepeatedTestGoesOnWhileTheTerminalIsNotReadAndOnceReadShowsItsCounts) {
  TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  ProgramOnPty tool({RS422TEST_PATH}, testing::toolEnvironment(sim.link().string()));
  ASSERT_TRUE(formShown(tool));
  ASSERT_TRUE(onLineInRepeatMode(tool));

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

// The slow terminal: nobody reads it for a while (a stalled ssh link), then it takes
// 1000 bytes a second. The pass rate reaches it within a second of the stop key, not behind
// the frames made while it was not read.
TEST(EndToEndOnPty, AfterATerminalWasNotReadASlowReadShowsThePassRateWithinASecond) {
  TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  ProgramOnPty tool({RS422TEST_PATH}, testing::toolEnvironment(sim.link().string()));
  ASSERT_TRUE(formShown(tool));
  ASSERT_TRUE(onLineInRepeatMode(tool));
  tool.type(" ");
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return shownCount(s, 18, 25) >= 2; }))
      << tool.screen().dump();
  tool.stopReading();
  tool.pass(milliseconds(8000));
  const auto stop = std::chrono::steady_clock::now();
  tool.type("z");
  tool.readAtMost(1000.0);
  tool.resumeReading();
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); },
                           milliseconds(20000)))
      << tool.screen().dump();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - stop).count();
  EXPECT_LT(seconds, 1.0) << "from the stop key to the pass rate on the terminal";
  tool.drain(milliseconds(200));
  EXPECT_TRUE(tool.screen().hasAt(23, 5, "Pass Rate : 100.00 %")) << tool.screen().dump();
  EXPECT_EQ(shownCount(tool.screen(), 18, 25), commandsReceived(sim)) << tool.screen().dump();
  tool.readAtMost(0.0);
  tool.type("x");
  EXPECT_EQ(tool.finish().status, 0);
}

// A terminal that never answers the cursor position request is asked once, and every frame
// still reaches it as the keys make them.
TEST(EndToEndOnPty, ATerminalThatNeverAnswersTheRequestStillGetsEveryFrame) {
  TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  testing::VtBehaviour silent;
  silent.answersCursorRequests = false;
  ProgramOnPty tool({RS422TEST_PATH}, testing::toolEnvironment(sim.link().string()), 80, 25,
                    silent);
  ASSERT_TRUE(formShown(tool));
  for (const char* baud : {"1200", "2400", "4800", "9600"}) {
    tool.type("b");
    ASSERT_TRUE(tool.waitFor([&](const VtScreen& s) { return s.hasAt(6, 9, baud); }))
        << baud << "\n"
        << tool.screen().dump();
  }
  ASSERT_TRUE(onLineInRepeatMode(tool));
  tool.type(" ");
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return shownCount(s, 18, 25) >= 3; }))
      << tool.screen().dump();
  tool.type("z");
  ASSERT_TRUE(tool.waitFor([](const VtScreen& s) { return s.hasAt(23, 5, "Pass Rate : "); }))
      << tool.screen().dump();
  tool.drain(milliseconds(100));
  EXPECT_EQ(shownCount(tool.screen(), 18, 25), commandsReceived(sim)) << tool.screen().dump();
  tool.type("x");
  EXPECT_EQ(tool.finish().status, 0);
}

}  // namespace
}  // namespace rs422::e2e
