// SPDX-License-Identifier: MIT
// The receive queue of the serial port: 512 bytes in order of arrival. Bytes that arrive
// while it is full are lost, and the loss is remembered until it is taken.
//
//   push      - stores the bytes that fit, counts the rest as lost
//   take      - removes and returns the next `count` bytes (fewer when fewer wait)
//   count     - the number of bytes waiting
//   takeLost  - the number of bytes lost since the last takeLost, then 0
//   clear     - empties the queue and forgets losses
//   takeOverflow - after a loss, empties the queue and tells what the loss cost; nothing
//                  when no byte was lost
//   lossText  - what an overflow cost: "88 bytes lost, 512 waiting discarded"
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_port.hpp"

namespace rs422 {

class ReceiveQueue {
 public:
  static constexpr std::size_t kCapacity = kReceiveQueueBytes;

  void push(std::string_view bytes);
  std::string take(std::size_t count);
  std::size_t count() const { return count_; }
  std::size_t takeLost();
  void clear();
  std::optional<std::string> takeOverflow();

 private:
  std::array<char, kCapacity> ring_{};
  std::size_t first_ = 0;  // index of the oldest byte
  std::size_t count_ = 0;
  std::size_t lost_ = 0;
};

// After a loss the waiting bytes are discarded with the lost ones (the reply they belong to
// cannot be read whole); the text tells how many of each.
std::string lossText(std::size_t lost, std::size_t discarded);

}  // namespace rs422
