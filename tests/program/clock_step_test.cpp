// SPDX-License-Identifier: MIT
// The wall clock stepped in the middle of a wait (NTP, a change of daylight saving time):
// the waits keep their length and the response time its value.
#include <gtest/gtest.h>

#include "link/exchange.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::Program;

const double kSteps[] = {-3600.0, -1.0, 3600.0};

TEST(ClockStep, TheReplyWaitKeepsItsLength) {
  for (double step : kSteps) {
    Program p;
    testing::goOnLine(p, testing::silent());
    const double sent = p.clock.now();
    p.clock.stepWallClockAt(sent + 1.0, step);
    p.keyboard.type(" ");
    p.keyboard.whenIdle([&] {
      EXPECT_EQ(p.text(17, 5, 12), "No Response:") << step;
      EXPECT_DOUBLE_EQ(p.clock.wallSecondsSinceMidnight() - p.clock.now(), step) << "stepped";
      // The reply limit, then the grace for a late reply on the monotonic clock.
      EXPECT_NEAR(p.clock.now() - sent, 2.0 + kLateGraceSeconds, 0.01)
          << "the wait, stepped by " << step;
      EXPECT_GT(p.session.responseSeconds, 2.0F) << step;
      EXPECT_LT(p.session.responseSeconds, 2.01F) << step;
      p.keyboard.type("k");
    });
    p.run();
  }
}

TEST(ClockStep, TheSettlingWaitKeepsItsLength) {
  for (double step : kSteps) {
    Program p;
    // The reply's first byte at 0.05 s; the settling time of 0.1 s then takes what came
    // until 0.15 s and nothing after.
    testing::goOnLine(p, [](const std::string&) {
      return std::vector<Arrival>{{0.05, ":01W"}, {0.14, "H7K2T"}, {0.17, "LATE"}};
    });
    p.clock.stepWallClockAt(p.clock.now() + 0.1, step);
    p.keyboard.type(" ");
    p.run();
    EXPECT_EQ(p.session.replyText, ":01WH7K2T") << "stepped by " << step;
    EXPECT_NEAR(p.session.responseSeconds, 0.05F, 0.005F) << step;
  }
}

}  // namespace
}  // namespace rs422
