// SPDX-License-Identifier: MIT
#include "platform/posix/standard_streams.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rs422 {

// Prepares descriptors 0 to 2 and SIGPIPE for the whole process, and reports each stream write's
// outcome to its caller.
void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // If filling a lower number failed, this open lands there instead and is given up.
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void ignoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

std::optional<std::string> writeStandard(std::FILE* stream, std::string_view text) {
  // Cleared so that a failure which sets no errno yields "write failed", not a stale reason.
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  if (written) return std::nullopt;
  const int error = errno;
  std::clearerr(stream);
  return error != 0 ? std::strerror(error) : "write failed";
}

}  // namespace rs422
