// SPDX-License-Identifier: MIT
// The frames on their way to the terminal, written without ever waiting for it.
//
//   FrameQueue  - the frame being written and at most one more: while the terminal has not
//                 taken a frame, each later one replaces the one waiting, so that the newest
//                 screen is what goes out when the terminal is ready. A bell rung meanwhile
//                 goes out before the next frame.
//     nextView    - the view a new frame is drawn into: the terminal's once the frame being
//                   written has gone out (or the last one has), which the frame then changes
//     push        - the bytes of the frame drawn into nextView
//     writeSome   - writes what a non-blocking descriptor takes now; a terminal that fails
//                   a write is gone, and what it was sent is dropped
#pragma once

#include <memory>
#include <string>

#include "platform/posix/terminal_renderer.hpp"

namespace rs422 {

class FrameQueue {
 public:
  enum class Progress { allWritten, wouldBlock, gone };

  FrameQueue();

  TerminalView& nextView();
  void push(std::string bytes);
  void ringBell(const std::string& bell);
  Progress writeSome(int descriptor);

  bool empty() const { return !writing() && !hasWaiting_ && !bellWaiting_; }
  bool gone() const { return gone_; }

 private:
  bool writing() const { return offset_ < current_.size(); }
  void startNext();

  std::string current_;  // the frame being written, from `offset_` on
  std::size_t offset_ = 0;
  std::unique_ptr<TerminalView> written_;  // after `current_`
  std::string waiting_;
  std::unique_ptr<TerminalView> waitingLeaves_;
  bool hasWaiting_ = false;
  std::string bell_;
  bool bellWaiting_ = false;
  bool gone_ = false;
};

}  // namespace rs422
