/*
 * Plays the device's end of a pseudo-terminal for a port that opens the other end by its path. The
 * constructor has to unlock the slave before that path can be used. After that, writes and reads
 * loop over the one non-blocking master descriptor with short polls, until it is closed.
 */
#include "support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace rs422::testing {

PseudoTerminal::PseudoTerminal() {
  // O_NOCTTY keeps this terminal from becoming the test process's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  std::array<char, 128> name{};
  if (::ptsname_r(master_, name.data(), name.size()) != 0) throw std::runtime_error("ptsname");
  slavePath_ = name.data();
}

void PseudoTerminal::write(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EINTR) {
      pollfd descriptor{master_, POLLOUT, 0};
      ::poll(&descriptor, 1, 100);
    } else {
      throw std::runtime_error("write to the pseudo-terminal failed");
    }
  }
}

std::string PseudoTerminal::read(std::size_t count, std::chrono::milliseconds limit) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd descriptor{master_, POLLIN, 0};
    ::poll(&descriptor, 1, 10);
    std::array<char, 4096> buffer{};
    // Asking for no more than is still missing leaves any further bytes queued for the next read.
    const ssize_t n = ::read(master_, buffer.data(), std::min(buffer.size(), count - got.size()));
    if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return got;
}

void PseudoTerminal::closeMaster() {
  if (master_ >= 0) ::close(master_);
  // The -1 makes a second close, such as the destructor's, do nothing.
  master_ = -1;
}

}  // namespace rs422::testing
