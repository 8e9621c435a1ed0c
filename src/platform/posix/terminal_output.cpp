// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_output.hpp"

#include <unistd.h>

#include <cerrno>

namespace rs422 {

FrameQueue::FrameQueue()
    : written_(std::make_unique<TerminalView>()),
      waitingLeaves_(std::make_unique<TerminalView>()) {}

// While a frame is being written, the next one starts from the view it leaves and replaces
// the one waiting; otherwise it is drawn straight into the terminal's view.
TerminalView& FrameQueue::nextView() {
  if (!writing()) return *written_;
  *waitingLeaves_ = *written_;
  return *waitingLeaves_;
}

void FrameQueue::push(std::string bytes) {
  if (gone_) return;
  waiting_ = std::move(bytes);
  if (writing()) {
    hasWaiting_ = true;
    return;
  }
  // Drawn into the terminal's view: it goes out at once.
  current_ = bellWaiting_ ? bell_ + waiting_ : std::move(waiting_);
  offset_ = 0;
  bellWaiting_ = false;
  waiting_.clear();
}

void FrameQueue::ringBell(const std::string& bell) {
  if (gone_ || bell.empty()) return;
  bell_ = bell;
  bellWaiting_ = true;
  if (!writing()) startNext();
}

void FrameQueue::startNext() {
  current_.clear();
  offset_ = 0;
  if (bellWaiting_) current_ = bell_;
  bellWaiting_ = false;
  if (hasWaiting_) {
    current_ += waiting_;
    std::swap(written_, waitingLeaves_);
    waiting_.clear();
    hasWaiting_ = false;
  }
}

FrameQueue::Progress FrameQueue::writeSome(int descriptor) {
  while (!gone_) {
    if (!writing()) {
      if (!hasWaiting_ && !bellWaiting_) return Progress::allWritten;
      startNext();
      continue;
    }
    const ssize_t count = ::write(descriptor, current_.data() + offset_, current_.size() - offset_);
    if (count > 0) {
      offset_ += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return Progress::wouldBlock;
    } else {
      gone_ = true;
      current_.clear();
      offset_ = 0;
      waiting_.clear();
      hasWaiting_ = bellWaiting_ = false;
    }
  }
  return Progress::gone;
}

}  // namespace rs422
