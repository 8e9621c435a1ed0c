// SPDX-License-Identifier: MIT
#include "bench_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace rs422::bench {

// Plays the far end of a serial line: the constructor makes a raw pseudo-terminal pair, and the
// other methods move bytes through its master. That end is non-blocking, so the read loops in
// receive and discard stop once it is drained. Every time returned comes from the same steady
// clock, so callers can subtract one from another.
PortOnPty::PortOnPty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    if (master_ >= 0) close(master_);
    master_ = -1;
    return;
  }
  device_ = ptsname(master_);
  slave_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  if (slave_ >= 0 && tcgetattr(slave_, &raw) == 0) {
    // Without raw mode the terminal layer would echo bytes, translate line ends and hold input
    // until a newline.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PortOnPty::~PortOnPty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// The time the first bytes came is when the poll that saw them woke.
std::optional<PortOnPty::Clock::time_point> PortOnPty::receive(std::string& bytes,
                                                               std::chrono::microseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::optional<Clock::time_point> first;
  Clock::time_point woke = Clock::now();
  for (;;) {
    char buffer[512];
    for (ssize_t count; (count = read(master_, buffer, sizeof buffer)) > 0;) {
      if (!first) first = woke;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (first) return first;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) return std::nullopt;
    pollfd readable{master_, POLLIN, 0};
    // The cast drops part milliseconds, so one is added: 0.4 ms left becomes 0 and polls for 1 ms
    // instead of spinning.
    const int ready = poll(&readable, 1, static_cast<int>(left.count()) + 1);
    woke = Clock::now();
    if (ready < 0 && errno != EINTR) return std::nullopt;
  }
}

PortOnPty::Clock::time_point PortOnPty::send(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(master_, bytes.data() + done, bytes.size() - done);
    if (count > 0) done += static_cast<std::size_t>(count);
    // A full pty gives EAGAIN and is tried again at once; other errors leave the rest unsent.
    if (count < 0 && errno != EINTR && errno != EAGAIN) break;
  }
  return Clock::now();
}

void PortOnPty::discard() {
  char buffer[512];
  while (read(master_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace rs422::bench
