// SPDX-License-Identifier: MIT
#include "platform/receive_queue.hpp"

#include <algorithm>

namespace rs422 {

void ReceiveQueue::push(std::string_view bytes) {
  const std::size_t stored = std::min(bytes.size(), kCapacity - count_);
  for (std::size_t i = 0; i < stored; ++i) ring_[(first_ + count_ + i) % kCapacity] = bytes[i];
  count_ += stored;
  lost_ += bytes.size() - stored;
}

std::string ReceiveQueue::take(std::size_t count) {
  std::string taken;
  taken.reserve(std::min(count, count_));
  while (taken.size() < count && count_ > 0) {
    taken.push_back(ring_[first_]);
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  return taken;
}

std::size_t ReceiveQueue::takeLost() {
  const std::size_t lost = lost_;
  lost_ = 0;
  return lost;
}

void ReceiveQueue::clear() {
  first_ = 0;
  count_ = 0;
  lost_ = 0;
}

// The waiting bytes go with the lost ones: the reply they belong to cannot be read whole, and
// the next exchange starts on an empty queue instead of overflowing again.
std::optional<std::string> ReceiveQueue::takeOverflow() {
  const std::size_t lost = takeLost();
  if (lost == 0) return std::nullopt;
  const std::size_t discarded = count_;
  clear();
  return lossText(lost, discarded);
}

std::string lossText(std::size_t lost, std::size_t discarded) {
  return std::to_string(lost) + " bytes lost, " + std::to_string(discarded) + " waiting discarded";
}

}  // namespace rs422
