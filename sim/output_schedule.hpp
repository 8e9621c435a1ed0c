// SPDX-License-Identifier: MIT
// Output waiting for its time: chunks of bytes, each due at a time, sent in order of their
// times and, when a character time is set, as the line would deliver them: each byte one
// character time after the line could start it.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

using SimClock = std::chrono::steady_clock;

// The time of one character at `baud`: a start bit, the data bits, the parity bit when
// there is one, and one stop bit.
std::chrono::nanoseconds characterTime(int baud, char parity, int dataBits);

class OutputSchedule {
 public:
  // A zero `characterTime` sends every due byte at once.
  explicit OutputSchedule(std::chrono::nanoseconds characterTime) : characterTime_(characterTime) {}

  void add(SimClock::time_point due, std::string bytes);

  // The time at which bytes can next go out; empty when nothing waits.
  std::optional<SimClock::time_point> nextSend() const;

  // Takes the bytes that may be written at `now`, removing them.
  std::string takeReady(SimClock::time_point now);

  // Gives back the tail of what `takeReady` gave that the device did not take.
  void putBack(SimClock::time_point now, std::string_view bytes);

  bool empty() const { return pending_.empty(); }

 private:
  struct Pending {
    SimClock::time_point due;
    std::string bytes;
  };

  std::chrono::nanoseconds characterTime_;
  std::deque<Pending> pending_;      // in order of `due`
  SimClock::time_point lineFree_{};  // when the last byte given out has left the line
};

}  // namespace rs422
