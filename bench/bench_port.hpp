// SPDX-License-Identifier: MIT
// A serial port that the benchmark plays itself: a pseudo-terminal whose slave a program opens
// as its port, and whose master the benchmark reads and writes, timing each byte.
//
//   PortOnPty  - device: the slave's name; receive: waits for bytes, with the time the first
//                came; send: writes at once, with the time it was done; discard: drops what
//                is waiting
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rs422::bench {

class PortOnPty {
 public:
  using Clock = std::chrono::steady_clock;

  PortOnPty();
  ~PortOnPty();
  PortOnPty(const PortOnPty&) = delete;
  PortOnPty& operator=(const PortOnPty&) = delete;

  bool started() const { return master_ >= 0; }
  const std::string& device() const { return device_; }
  std::optional<Clock::time_point> receive(std::string& bytes, std::chrono::microseconds limit);
  Clock::time_point send(std::string_view bytes);
  void discard();

 private:
  int master_ = -1;
  int slave_ = -1;  // held open, so that the port never hangs up between programs
  std::string device_;
};

}  // namespace rs422::bench
