// The frames on their way to the terminal, written without ever waiting for it.
//
//   FrameQueue  - the frame being written and at most one more: while the terminal has not
//                 taken a frame, each later one replaces the one waiting, so that the newest
//                 screen is what goes out when the terminal is ready. A bell rung meanwhile
//                 goes out before the next frame.
//     base        - the view that a new frame starts from: the terminal's after the frame
//                   being written, or after the last one
//     push        - a frame and the view it leaves
//     writeSome   - writes what a non-blocking descriptor takes now; a terminal that fails
//                   a write is gone, and what it was sent is dropped
#pragma once

#include <string>

#include "platform/posix/terminal_renderer.hpp"

namespace rs422 {

class FrameQueue {
 public:
  enum class Progress { allWritten, wouldBlock, gone };

  const TerminalView& base() const { return written_; }
  void push(std::string bytes, const TerminalView& leaves);
  void ringBell(const std::string& bell);
  Progress writeSome(int descriptor);

  bool empty() const { return offset_ == current_.size() && !hasWaiting_ && !bellWaiting_; }
  bool gone() const { return gone_; }

 private:
  void startNext();

  std::string current_;  // the frame being written, from `offset_` on
  std::size_t offset_ = 0;
  TerminalView written_;  // after `current_`
  std::string waiting_;
  TerminalView waitingLeaves_;
  bool hasWaiting_ = false;
  std::string bell_;
  bool bellWaiting_ = false;
  bool gone_ = false;
};

}  // namespace rs422
