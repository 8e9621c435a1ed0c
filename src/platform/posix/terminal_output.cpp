#include "platform/posix/terminal_output.hpp"

#include <unistd.h>

#include <cerrno>

namespace rs422 {

void FrameQueue::push(std::string bytes, const TerminalView& leaves) {
  if (gone_) return;
  waiting_ = std::move(bytes);
  waitingLeaves_ = leaves;
  hasWaiting_ = true;
  if (offset_ == current_.size()) startNext();
}

void FrameQueue::ringBell(const std::string& bell) {
  if (gone_ || bell.empty()) return;
  bell_ = bell;
  bellWaiting_ = true;
  if (offset_ == current_.size()) startNext();
}

void FrameQueue::startNext() {
  current_.clear();
  offset_ = 0;
  if (bellWaiting_) current_ = bell_;
  bellWaiting_ = false;
  if (hasWaiting_) {
    current_ += waiting_;
    written_ = waitingLeaves_;
    waiting_.clear();
    hasWaiting_ = false;
  }
}

FrameQueue::Progress FrameQueue::writeSome(int descriptor) {
  while (!gone_) {
    if (offset_ == current_.size()) {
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
