// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "link/exchange.hpp"
#include "screen/form_link.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::Program;

// The plain case of the 7 key: open the port with the form's settings, send one request, take the
// answer and stay on-line. The other tests change one part of this at a time.
TEST(OnLine, AnAnswerPutsTheLinkOnLineWithThePortOpen) {
  Program p;
  p.port.controller = testing::answering(":01", 0.3);
  p.keyboard.type("7");
  p.run();
  ASSERT_EQ(p.port.openedWith.size(), 1U);
  EXPECT_EQ(p.port.openedWith[0], "COM1:9600,N,8,1,RS,LF");
  ASSERT_EQ(p.port.sent.size(), 1U);
  EXPECT_EQ(p.port.sent[0], "^D^B01^E^Cb");
  EXPECT_EQ(p.session.onLine, 1);
  // The session keeps this as a number: -1 when a reply came, 0 when none did.
  EXPECT_EQ(p.session.replyReceived, -1.0F);
  EXPECT_NEAR(p.session.responseSeconds, 0.3F, 0.01F);
  EXPECT_TRUE(p.port.isOpen());
  EXPECT_EQ(p.text(24, 66, 9), "  On-Line");
}

TEST(OnLine, TheOpenedPortFollowsTheForm) {
  Program p;
  p.port.controller = testing::silent();
  // T twice moves from COM1 to COM3, B from 9600 to 1200, and A twice from no parity through odd
  // to even. Even parity opens with 7 data bits, where the start form has 8.
  p.keyboard.type("TTBAA7");
  p.run();
  ASSERT_EQ(p.port.openedWith.size(), 1U);
  EXPECT_EQ(p.port.openedWith[0], "COM3:1200,E,7,1,RS,LF");
}

TEST(OnLine, ASilentControllerLeavesTheLinkOffLineAfterJustOverTwoSeconds) {
  Program p;
  p.port.controller = testing::silent();
  p.keyboard.type("7");
  const double start = p.clock.now();
  p.run();
  EXPECT_EQ(p.session.onLine, 0);
  EXPECT_EQ(p.session.replyReceived, 0.0F);
  EXPECT_FALSE(p.port.isOpen());
  EXPECT_EQ(p.port.closeCount, 1);
  // The wait ends at the first clock reading beyond two seconds, so the time is slightly over 2
  // and by no more than a few steps of the clock.
  EXPECT_GT(p.session.responseSeconds, 2.0F);
  EXPECT_LT(p.session.responseSeconds, 2.01F);
  EXPECT_LT(p.clock.now() - start, 2.01);
  EXPECT_EQ(p.text(24, 66, 9), " Off-Line");
}

TEST(OnLine, PressingTwiceWithASilentControllerOpensAndClosesTwice) {
  Program p;
  p.port.controller = testing::silent();
  p.keyboard.type("77");
  p.run();
  // The first try leaves the link off-line, so the second 7 tries to connect again instead of
  // disconnecting.
  EXPECT_EQ(p.port.openedWith.size(), 2U);
  EXPECT_EQ(p.port.closeCount, 2);
  EXPECT_EQ(p.session.onLine, 0);
}

TEST(OnLine, GoingOffLineSendsNothingAndKeepsTheLastOutcome) {
  Program p;
  p.port.controller = testing::answering(":01");
  p.keyboard.type("77");
  p.run();
  EXPECT_EQ(p.port.sent.size(), 1U);
  EXPECT_EQ(p.session.onLine, 0);
  EXPECT_FALSE(p.port.isOpen());
  // The -1 is left from going on-line; going off-line does not clear it.
  EXPECT_EQ(p.session.replyReceived, -1.0F);
  EXPECT_EQ(p.text(24, 66, 9), " Off-Line");
}

TEST(OnLine, TheAnswerIsReadAfterTheSettlingTimeOfTheBaudRate) {
  // B steps from 9600 to 1200, 2400 and 4800, so no, one, two and three presses give these
  // settling times.
  const std::pair<std::string, double> cases[] = {{"", 0.1}, {"B", 0.4}, {"BB", 0.3}, {"BBB", 0.2}};
  for (const auto& [baudKeys, settleTime] : cases) {
    // A lambda cannot capture a structured binding in C++17, hence the plain copy.
    const double settle = settleTime;
    Program p;
    p.port.controller = [settle](const std::string&) {
      // The first bytes come just inside the two-second limit, the rest of the answer within the
      // settling time, and the late bytes 0.05 s after it. At 1200 baud that is 1.9, 1.95 and 2.35
      // s, with the wait ending at 2.3.
      return std::vector<Arrival>{{1.9, ":0"}, {1.9 + 0.05, "1"}, {1.9 + settle + 0.05, "late"}};
    };
    p.keyboard.type(baudKeys + "7");
    const double start = p.clock.now();
    p.keyboard.whenIdle([&] {
      // The wait ends at the first reading beyond the settling time: at 10:00 the readings
      // come in steps of 3.9 ms, so within one step of it either way.
      EXPECT_GT(p.clock.now() - start, 1.9 + settle - 0.004);
      EXPECT_LT(p.clock.now() - start, 1.9 + settle + 0.004);
      EXPECT_EQ(p.port.bytesWaiting(), 0) << "the late bytes are not due yet";
    });
    p.run();
    EXPECT_EQ(p.session.onLine, 1) << baudKeys;
    // The response time runs to the first byte and does not include the settling.
    EXPECT_NEAR(p.session.responseSeconds, 1.9F, 0.01F);
    EXPECT_EQ(p.port.bytesWaiting(), 4) << "they stay queued for the next exchange";
  }
}

TEST(OnLine, WaitsEndAcrossMidnight) {
  Program p;
  // One second before midnight, 86400 being the seconds of a day, so the two-second wait ends on
  // the next day. A plain difference of the times of day would turn negative there.
  p.clock.advanceTo(86399.0);
  p.port.controller = testing::silent();
  p.keyboard.type("7");
  p.run();
  EXPECT_EQ(p.session.onLine, 0);
  EXPECT_GT(p.session.responseSeconds, 2.0F);
  EXPECT_LT(p.session.responseSeconds, 2.1F);

  Program q;
  // Here the answer arrives before midnight, and the 0.1 s of settling after it crosses over.
  q.clock.advanceTo(86399.95);
  q.port.controller = testing::answering(":01", 0.01);
  q.keyboard.type("7");
  const double start = q.clock.now();
  q.run();
  EXPECT_EQ(q.session.onLine, 1);
  EXPECT_LT(q.clock.now() - start, 0.2);
}

TEST(OnLine, ACarriageReturnCheckGoesOutWithALineFeed) {
  Program p;
  p.port.controller = testing::silent();
  p.keyboard.type("L");
  p.run();
  // An address whose initialization check is 13: "^D^B" + addr + "^E" sums to 13 mod 128.
  p.session.addressText = std::string("0") + static_cast<char>(13 + 5 * 128 - 533);
  p.keyboard.type("7");
  p.run();
  ASSERT_EQ(p.port.sent.size(), 1U);
  EXPECT_EQ(p.port.sent[0].substr(p.port.sent[0].size() - 2), "\r\n");
}

TEST(Settling, DependsOnTheBaudRateOnly) {
  EXPECT_FLOAT_EQ(settlingSeconds("9600"), 0.1F);
  EXPECT_FLOAT_EQ(settlingSeconds("4800"), 0.2F);
  EXPECT_FLOAT_EQ(settlingSeconds("2400"), 0.3F);
  EXPECT_FLOAT_EQ(settlingSeconds("1200"), 0.4F);
}

}  // namespace
}  // namespace rs422
