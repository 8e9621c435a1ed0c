// SPDX-License-Identifier: MIT
#include "platform/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

TEST(FramePacer, SixtyFramesASecondAndAlwaysOneBeforeAWait) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.due(100.0, false)) << "the first frame";
  pacer.sent(100.0);
  EXPECT_FALSE(pacer.due(100.0 + FramePacer::kInterval / 2, false));
  // The same instant as the line above; the flag alone makes the frame due.
  EXPECT_TRUE(pacer.due(100.0 + FramePacer::kInterval / 2, true)) << "the program waits next";
  EXPECT_TRUE(pacer.due(100.0 + FramePacer::kInterval * 1.01, false));
  pacer.sent(100.01);
  // More than a sixtieth of a second after the first frame, but just 0.01 s after the second.
  EXPECT_FALSE(pacer.due(100.02, false)) << "counted from the last frame";
}

}  // namespace
}  // namespace rs422
