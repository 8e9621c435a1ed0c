// The receive queue of the serial port: 512 bytes in order of arrival. Bytes that arrive
// while it is full are lost, and the loss is remembered until it is taken.
//
//   push      - stores the bytes that fit, counts the rest as lost
//   take      - removes and returns the next `count` bytes (fewer when fewer wait)
//   count     - the number of bytes waiting
//   takeLost  - the number of bytes lost since the last takeLost, then 0
//   clear     - empties the queue and forgets losses
#pragma once

#include <array>
#include <cstddef>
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

 private:
  std::array<char, kCapacity> ring_{};
  std::size_t first_ = 0;  // index of the oldest byte
  std::size_t count_ = 0;
  std::size_t lost_ = 0;
};

}  // namespace rs422
