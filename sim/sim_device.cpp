// SPDX-License-Identifier: MIT
#include "sim_device.hpp"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rs422 {
namespace {

// Takes the error code from errno at the moment of the call, so a caller that cleans up first must
// save errno and restore it.
[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// termios wants its own constants, not plain numbers. A rate outside the list throws before the
// port's settings are changed.
speed_t speedFor(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    default:
      // No system call failed here, so errno is set by hand for fail() to report.
      errno = EINVAL;
      fail("baud rate " + std::to_string(baud));
  }
}

void setNonBlocking(int fd, const std::string& what) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) fail(what);
}

}  // namespace

SimDevice openPseudoTerminal() {
  SimDevice device;
  char name[256] = {};
  if (openpty(&device.fd, &device.heldFd, name, nullptr, nullptr) < 0) fail("openpty");
  device.path = name;
  device.pseudoTerminal = true;
  termios raw{};
  // Raw before the tool opens it, so that no byte is changed on the way.
  if (tcgetattr(device.heldFd, &raw) < 0) fail("tcgetattr " + device.path);
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(device.heldFd, TCSANOW, &raw) < 0) fail("tcsetattr " + device.path);
  setNonBlocking(device.fd, "pty master");
  // Marked close-on-exec so that a program started from this process doesn't inherit the pair and
  // keep it open.
  fcntl(device.fd, F_SETFD, FD_CLOEXEC);
  fcntl(device.heldFd, F_SETFD, FD_CLOEXEC);
  return device;
}

SimDevice openSerialDevice(const std::string& path, int baud, char parity, int dataBits) {
  SimDevice device;
  device.path = path;
  // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK also keeps open()
  // from waiting for a carrier, as CLOCAL isn't set yet.
  device.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (device.fd < 0) fail("open " + path);
  termios mode{};
  if (tcgetattr(device.fd, &mode) < 0) {
    // close() may overwrite errno, which fail() still needs.
    int saved = errno;
    closeDevice(device);
    errno = saved;
    fail("tcgetattr " + path);
  }
  cfmakeraw(&mode);
  // Clears what an earlier user of the port may have left, such as two stop bits or hardware flow
  // control, before the wanted bits go in.
  mode.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
  mode.c_cflag |= CLOCAL | CREAD | (dataBits == 7 ? CS7 : CS8);
  // 'O' sets PARENB and PARODD; 'E' sets PARENB alone, which means even parity.
  if (parity != 'N') mode.c_cflag |= PARENB | (parity == 'O' ? PARODD : 0);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  speed_t speed = speedFor(baud);
  if (cfsetispeed(&mode, speed) < 0 || cfsetospeed(&mode, speed) < 0 ||
      tcsetattr(device.fd, TCSANOW, &mode) < 0) {
    int saved = errno;
    closeDevice(device);
    errno = saved;
    fail("set up " + path);
  }
  // Drops bytes queued before the new settings took effect.
  tcflush(device.fd, TCIOFLUSH);
  return device;
}

// Setting both to -1 makes a second call do nothing.
void closeDevice(SimDevice& device) {
  if (device.fd >= 0) close(device.fd);
  if (device.heldFd >= 0) close(device.heldFd);
  device.fd = -1;
  device.heldFd = -1;
}

}  // namespace rs422
