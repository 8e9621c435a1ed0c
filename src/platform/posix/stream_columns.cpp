// SPDX-License-Identifier: MIT
#include "platform/posix/stream_columns.hpp"

#include <sys/ioctl.h>

namespace rs422 {

// Asks the terminal driver for the window size; a failed ioctl gives 0.
int columnsOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace rs422
