// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_modes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace rs422 {
namespace {

// A descriptor of the same terminal on an open file description of its own, or -1.
int reopened(int terminal) {
  char name[PATH_MAX];
  if (ttyname_r(terminal, name, sizeof name) != 0) return -1;
  // A dup would share the shell's flags; opening by name gives O_NONBLOCK a file description of
  // its own.
  const int descriptor = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  // The name may lead to another device, so the device numbers must match.
  struct stat wanted {};
  struct stat opened {};
  if (fstat(terminal, &wanted) != 0 || fstat(descriptor, &opened) != 0 ||
      wanted.st_rdev != opened.st_rdev) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

termios rawModesOf(const termios& shellModes) {
  termios modes = shellModes;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // A read returns at once, with 0 when no byte waits. This depends on ICANON being cleared above.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

NonBlockingOutput::NonBlockingOutput(int terminal) {
  descriptor_ = reopened(terminal);
  owned_ = descriptor_ >= 0;
  if (owned_) return;
  descriptor_ = terminal;
  flags_ = fcntl(terminal, F_GETFL);
  // Everyone sharing this file description gets O_NONBLOCK too, so restore puts the old flags
  // back; if they could not be read, nothing is changed.
  if (flags_ >= 0) fcntl(terminal, F_SETFL, flags_ | O_NONBLOCK);
}

NonBlockingOutput::~NonBlockingOutput() {
  restore();
}

// A second call, such as the destructor's, finds descriptor_ at -1 and does nothing. The caller's
// own descriptor is never closed.
void NonBlockingOutput::restore() {
  if (owned_) {
    ::close(descriptor_);
    owned_ = false;
    descriptor_ = -1;
  } else if (descriptor_ >= 0) {
    if (flags_ >= 0) fcntl(descriptor_, F_SETFL, flags_);
    descriptor_ = -1;
  }
}

}  // namespace rs422
