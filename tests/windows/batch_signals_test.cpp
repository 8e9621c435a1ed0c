// SPDX-License-Identifier: MIT
#include "platform/windows/batch_signals.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace rs422 {
namespace {

// Feeds console control events to controlActionFor together with the signal noted earlier, 0 for
// none, and compares each field of the returned action with a table row. The function gets its
// whole state through these two arguments, so the rows can stand in any order.
TEST(BatchSignals, TheFirstStopIsNotedAndASecondCtrlCOrBreakEndsAtOnce) {
  const struct {
    DWORD event;
    int notedBefore;
    int noteSignal;
    // 130 is 128 + SIGINT (2) and 149 is 128 + SIGBREAK (21). The new event picks the status:
    // Ctrl+C after a noted SIGBREAK gives 130.
    int endNowWith;
    bool waitForEnd;
  } cases[] = {
      {CTRL_C_EVENT, 0, SIGINT, 0, false},
      {CTRL_BREAK_EVENT, 0, SIGBREAK, 0, false},
      {CTRL_CLOSE_EVENT, 0, SIGTERM, 0, true},
      {CTRL_LOGOFF_EVENT, 0, SIGTERM, 0, true},
      {CTRL_SHUTDOWN_EVENT, 0, SIGTERM, 0, true},
      {CTRL_C_EVENT, SIGINT, 0, 130, false},
      {CTRL_C_EVENT, SIGBREAK, 0, 130, false},
      {CTRL_BREAK_EVENT, SIGINT, 0, 149, false},
      // A window closed after Ctrl+C still waits for the run to write what it has.
      {CTRL_CLOSE_EVENT, SIGINT, 0, 0, true},
  };
  for (const auto& c : cases) {
    const ControlAction action = controlActionFor(c.event, c.notedBefore);
    EXPECT_TRUE(action.handled) << c.event;
    EXPECT_EQ(action.noteSignal, c.noteSignal) << c.event << " after " << c.notedBefore;
    EXPECT_EQ(action.endNowWith, c.endNowWith) << c.event << " after " << c.notedBefore;
    EXPECT_EQ(action.waitForEnd, c.waitForEnd) << c.event << " after " << c.notedBefore;
  }
  EXPECT_FALSE(controlActionFor(99, 0).handled) << "not an event of the batch run";
}

}  // namespace
}  // namespace rs422
