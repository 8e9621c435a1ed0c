// SPDX-License-Identifier: MIT
// When a terminal or console is sent a frame of the console model: at most 60 a second while
// the program runs, and always before it waits, so that the screen it waits on is complete.
//
//   FramePacer  - due: whether a frame may go now (`beforeWait` set when the program is about
//                 to sleep); sent: a frame went at `now`
//
// Times are seconds on any clock that does not step. The POSIX terminal adds its pacing by
// the terminal's answer on top (platform/posix/answer_pacing.hpp).
#pragma once

namespace rs422 {

class FramePacer {
 public:
  static constexpr double kInterval = 1.0 / 60.0;

  bool due(double now, bool beforeWait) const {
    return beforeWait || !sentOnce_ || now - lastSentAt_ >= kInterval;
  }
  void sent(double now) {
    lastSentAt_ = now;
    sentOnce_ = true;
  }

 private:
  double lastSentAt_ = 0.0;
  bool sentOnce_ = false;
};

}  // namespace rs422
