// SPDX-License-Identifier: MIT
#include "platform/posix/posix_serial_port.hpp"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/signal_aware_wait.hpp"
#include "platform/posix/terminal_settings.hpp"

namespace rs422 {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr auto kDataSetReadyAtOpen = std::chrono::seconds(10);
constexpr auto kDataSetReadyPerByte = std::chrono::seconds(1);
// Output may stall this long beyond the wire time of the bytes still to go.
constexpr auto kOutputSlack = std::chrono::seconds(1);
// How long readBytes waits for the rest of a count that has not all come.
constexpr auto kRestOfReadWait = std::chrono::seconds(2);
constexpr auto kLinePollInterval = std::chrono::milliseconds(2);
// Characters that the UART's transmit FIFO may still hold once the driver's queue is empty:
// TIOCOUTQ counts only the driver's queue, and behind a ttyS may be a 16750 with 64 bytes (a
// 16550A has 16), so the drain at close allows for 64.
constexpr std::size_t kTransmitFifoBytes = 64;

PlatformFailure systemFailure(Failure failure, const std::string& path, int error) {
  return PlatformFailure(failure, path, std::strerror(error));
}

// A pseudo-terminal has no modem lines, error counters or serial driver settings; those
// ioctls answer ENOTTY there (EINVAL on older kernels).
bool isMissingIoctl(int error) {
  return error == ENOTTY || error == EINVAL;
}

Failure openFailureFor(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return Failure::permissionDenied;
    case EBUSY:
      return Failure::portInUse;
    default:
      return Failure::deviceUnavailable;
  }
}

int openDevice(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) throw systemFailure(openFailureFor(errno), path, errno);
  }
}

// The present settings; a device that is not a terminal is no port.
termios presentSettings(int fd, const std::string& path) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) throw systemFailure(Failure::deviceUnavailable, path, errno);
  return settings;
}

// An advisory lock that other serial programs take too; TIOCEXCL keeps out the rest.
void lockDevice(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      throw PlatformFailure(Failure::portInUse, path, "held by another program");
    }
    if (errno != EINTR) return;  // no locks on this file system: go without
  }
}

void applySettings(int fd, const std::string& path, const PortSettings& port) {
  const termios wanted = terminalSettingsFor(presentSettings(fd, path), port);
  if (::tcsetattr(fd, TCSANOW, &wanted) == 0) return;
  if (errno != EINVAL) throw systemFailure(Failure::deviceFault, path, errno);
  // A pseudo-terminal forces 8 data bits without parity, and the C library may answer EINVAL
  // when it reads that back. The device took the settings if the rate is there.
  const termios applied = presentSettings(fd, path);
  if (cfgetospeed(&applied) != cfgetospeed(&wanted)) {
    throw systemFailure(Failure::badPortSettings, path, EINVAL);
  }
}

// Lets the driver hand each received byte on at once instead of at its next tick (ftdi_sio
// sets the adapter's latency timer to 1 ms for it). Returns the driver's settings from
// before, to be put back on close: the flag outlives the descriptor, and a latency timer
// left at 1 ms costs the next program a USB transfer per byte.
std::optional<serial_struct> setLowLatency(int fd) {
  serial_struct before{};
  if (::ioctl(fd, TIOCGSERIAL, &before) != 0) return std::nullopt;
  if ((before.flags & ASYNC_LOW_LATENCY) != 0) return std::nullopt;  // nothing to put back
  serial_struct wanted = before;
  wanted.flags |= ASYNC_LOW_LATENCY;
  // A driver that refuses works all the same.
  if (::ioctl(fd, TIOCSSERIAL, &wanted) != 0) return std::nullopt;
  return before;
}

// Whether the driver's queue or the transmitter still hold bytes; a device that cannot say
// holds none.
bool outputPending(int fd) {
  int queued = 0;
  if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return false;
  if (queued > 0) return true;
  unsigned int status = 0;
  if (::ioctl(fd, TIOCSERGETLSR, &status) != 0) return false;
  return (status & TIOCSER_TEMT) == 0;
}

}  // namespace

PosixSerialPort::PosixSerialPort(DevicePathResolver devicePath)
    : devicePath_(std::move(devicePath)) {}

PosixSerialPort::~PosixSerialPort() {
  closePort();
}

void PosixSerialPort::openPort(const std::string& portSettings) {
  if (isOpen()) throw PlatformFailure(Failure::portInUse, path_, "already open");
  const PortSettings port = parsePortSettings(portSettings);
  const std::string path = devicePath_(port.portNumber);
  const int fd = openDevice(path);
  termios before{};
  try {
    before = presentSettings(fd, path);
    lockDevice(fd, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  fd_ = fd;
  path_ = path;
  port_ = port;
  settingsBeforeOpen_ = before;
  try {
    configureDevice();
    awaitDataSetReady(kDataSetReadyAtOpen);
  } catch (...) {
    releaseDevice();
    throw;
  }
}

void PosixSerialPort::configureDevice() {
  ::ioctl(fd_, TIOCEXCL);
  applySettings(fd_, path_, port_);
  serialBeforeOpen_ = setLowLatency(fd_);

  int lines = 0;
  hasModemLines_ = ::ioctl(fd_, TIOCMGET, &lines) == 0;
  if (!hasModemLines_ && !isMissingIoctl(errno)) {
    throw systemFailure(Failure::deviceFault, path_, errno);
  }
  setLine(TIOCMBIS, TIOCM_DTR);
  setLine(port_.requestToSendOff ? TIOCMBIC : TIOCMBIS, TIOCM_RTS);

  reportedErrors_ = receiveErrorCounts();
  // Whatever the device held from before belongs to nobody.
  ::tcflush(fd_, TCIOFLUSH);
  receiveQueue().clear();
}

void PosixSerialPort::releaseDevice() {
  setLine(TIOCMBIC, TIOCM_DTR);
  setLine(TIOCMBIC, TIOCM_RTS);
  ::tcsetattr(fd_, TCSANOW, &settingsBeforeOpen_);
  // Only the flags are put back; the rest is what the driver reads now, so that nothing
  // else it holds changes with them.
  serial_struct serial{};
  if (serialBeforeOpen_ && ::ioctl(fd_, TIOCGSERIAL, &serial) == 0) {
    serial.flags = serialBeforeOpen_->flags;
    ::ioctl(fd_, TIOCSSERIAL, &serial);
  }
  serialBeforeOpen_.reset();
  ::ioctl(fd_, TIOCNXCL);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);  // not repeated on EINTR: on Linux the descriptor is gone either way
  fd_ = -1;
  hasModemLines_ = false;
  reportedErrors_.reset();
  receiveQueue().clear();
}

void PosixSerialPort::closePort() {
  if (!isOpen()) return;
  drainOutput();
  releaseDevice();
}

void PosixSerialPort::requireOpen() const {
  if (!isOpen()) throw PlatformFailure(Failure::portNotOpen, "the port is not open");
}

void PosixSerialPort::sendText(const std::string& text) {
  requireOpen();
  const std::string bytes = wireBytes(text, port_);
  std::size_t sent = 0;
  // Read from the clock only when the driver refuses bytes: a first write that takes them all
  // goes out without it.
  std::optional<Deadline> deadline;
  while (sent < bytes.size()) {
    awaitDataSetReady(kDataSetReadyPerByte);
    const ssize_t written = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
      deadline.reset();  // progress: the rest gets its own wire time from now
    } else if (written < 0 && errno == EAGAIN) {
      if (!deadline) deadline = SteadyClock::now() + kOutputSlack + wireTime(bytes.size() - sent);
      awaitWritable(*deadline);
    } else if (written < 0 && errno != EINTR) {
      throw systemFailure(Failure::deviceFault, path_, errno);
    }
  }
  // The bytes are with the driver. The processor is given up once, so that kernel work that
  // carries them on and waits for this CPU (a pseudo-terminal's worker that hands them to its
  // other side) runs before the bookkeeping that follows a send, not after it.
  sched_yield();
}

void PosixSerialPort::awaitWritable(Deadline deadline) {
  if (SteadyClock::now() >= deadline) {
    throw PlatformFailure(Failure::deviceTimeout, path_, "output does not drain");
  }
  const short events = awaitDescriptor(fd_, POLLOUT, deadline);
  if (events & (POLLHUP | POLLERR | POLLNVAL)) {
    throw PlatformFailure(Failure::deviceFault, path_, "device gone");
  }
}

double PosixSerialPort::restOfReadSeconds() const {
  return std::chrono::duration<double>(kRestOfReadWait).count();
}

void PosixSerialPort::awaitQueued(std::size_t bytes, double seconds) {
  const Deadline deadline =
      SteadyClock::now() + std::chrono::ceil<nanoseconds>(std::chrono::duration<double>(seconds));
  while (receiveQueue().count() < bytes && SteadyClock::now() < deadline) {
    const DescriptorWait waited = awaitDescriptorOrSignal(fd_, POLLIN, deadline);
    drainDevice();
    if (waited.interrupted) return;  // the caller looks again at what it waits for
  }
}

// Moves what the device holds into the receive queue. A device that hangs up (a USB adapter
// pulled out, the other side of a pseudo-terminal closed) reads as gone; a read of 0 bytes
// with nothing to read is only the raw mode's "no data".
void PosixSerialPort::drainDevice() {
  pollfd descriptor{fd_, POLLIN, 0};
  while (::poll(&descriptor, 1, 0) < 0) {
    if (errno != EINTR) throw systemFailure(Failure::deviceFault, path_, errno);
  }
  if (descriptor.revents & POLLIN) readAvailable();
  if (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw PlatformFailure(Failure::deviceFault, path_, "device gone");
  }
}

void PosixSerialPort::readAvailable() {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got > 0) {
      receiveQueue().push(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      if (static_cast<std::size_t>(got) < buffer.size()) return;
    } else if (got == 0 || errno == EAGAIN) {
      return;
    } else if (errno != EINTR) {
      throw systemFailure(Failure::deviceFault, path_, errno);  // EIO, ENXIO: gone
    }
  }
}

bool PosixSerialPort::dataSetReady() {
  if (!hasModemLines_) return true;
  int lines = 0;
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) throw systemFailure(Failure::deviceFault, path_, errno);
  return (lines & TIOCM_DSR) != 0;
}

void PosixSerialPort::awaitDataSetReady(nanoseconds limit) {
  if (!hasModemLines_) return;  // nothing to wait for
  if (!pollUntil([this] { return dataSetReady(); }, kLinePollInterval,
                 SteadyClock::now() + limit)) {
    throw PlatformFailure(Failure::deviceTimeout, path_, "data set ready is off");
  }
}

void PosixSerialPort::setLine(unsigned long request, int line) {
  if (hasModemLines_) ::ioctl(fd_, request, &line);
}

std::optional<PosixSerialPort::ReceiveErrorCounts> PosixSerialPort::receiveErrorCounts() {
  serial_icounter_struct counters{};
  if (::ioctl(fd_, TIOCGICOUNT, &counters) != 0) {
    if (isMissingIoctl(errno)) return std::nullopt;
    throw systemFailure(Failure::deviceFault, path_, errno);
  }
  return ReceiveErrorCounts{counters.frame, counters.overrun, counters.brk, counters.buf_overrun};
}

// Each receive error since the last report is reported once, before any byte is taken.
void PosixSerialPort::reportReceiveErrors() {
  if (!reportedErrors_) return;
  const std::optional<ReceiveErrorCounts> now = receiveErrorCounts();
  if (!now || *now == *reportedErrors_) return;
  std::string what;
  if (now->frame != reportedErrors_->frame) what += " framing error";
  if (now->overrun != reportedErrors_->overrun ||
      now->bufferOverrun != reportedErrors_->bufferOverrun) {
    what += " overrun";
  }
  if (now->breaks != reportedErrors_->breaks) what += " break";
  reportedErrors_ = now;
  throw PlatformFailure(Failure::deviceIoError, path_, what.substr(1));
}

// Bytes still queued in the driver, and on a UART those in its transmit FIFO, go out before
// the lines drop; a device that does not send gets their wire time and a second, then its
// output is discarded. A termination signal discards it at once: the program is on its way
// out, and a close must not throw.
void PosixSerialPort::drainOutput() {
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
  const Deadline deadline = SteadyClock::now() + kOutputSlack +
                            wireTime(static_cast<std::size_t>(queued) + kTransmitFifoBytes);
  while (outputPending(fd_) && SteadyClock::now() < deadline) {
    if (!sleepUnlessTerminated(std::min(SteadyClock::now() + kLinePollInterval, deadline))) break;
  }
  ::tcflush(fd_, TCOFLUSH);
}

std::chrono::nanoseconds PosixSerialPort::wireTime(std::size_t bytes) const {
  return std::chrono::ceil<nanoseconds>(std::chrono::duration<double>(wireSeconds(bytes, port_)));
}

}  // namespace rs422
