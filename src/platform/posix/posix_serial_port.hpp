// SPDX-License-Identifier: MIT
// The serial port on a POSIX terminal device. COMn opens the device that `devicePath`
// names for n; its receive queue is the queued port's.
// Every wait ends at once on SIGTERM, SIGHUP or SIGINT with TerminationRequest; only the drain
// of output at close, which must not throw, gives the output up instead. A wait for received
// bytes ends early on any other signal caught (a batch run's first stop request): its caller
// looks again, so that a wait that a stop request ends can end.
#pragma once

#include <linux/serial.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/port_settings.hpp"
#include "platform/queued_serial_port.hpp"

namespace rs422 {

class PosixSerialPort final : public QueuedSerialPort {
 public:
  using DevicePathResolver = std::function<std::string(int portNumber)>;

  explicit PosixSerialPort(DevicePathResolver devicePath);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  void openPort(const std::string& portSettings) override;
  void sendText(const std::string& text) override;
  void closePort() override;
  bool isOpen() const override { return fd_ >= 0; }
  // The device's descriptor, for the terminal's wait for a key or the port; -1 while closed.
  int descriptor() const { return fd_; }

 private:
  // Receive error counters of the driver: framing errors, overruns, breaks.
  struct ReceiveErrorCounts {
    int frame = 0;
    int overrun = 0;
    int breaks = 0;
    int bufferOverrun = 0;
    bool operator==(const ReceiveErrorCounts&) const = default;
  };
  using Deadline = std::chrono::steady_clock::time_point;

  void requireOpen() const override;
  void drainDevice() override;
  void reportReceiveErrors() override;
  void awaitQueued(std::size_t bytes, double seconds) override;
  double restOfReadSeconds() const override;
  std::string deviceName() const override { return path_; }

  void configureDevice();
  void releaseDevice();
  void readAvailable();
  void awaitWritable(Deadline deadline);
  bool dataSetReady();
  void awaitDataSetReady(std::chrono::nanoseconds limit);
  void setLine(unsigned long request, int line);
  std::optional<ReceiveErrorCounts> receiveErrorCounts();
  void drainOutput();
  std::chrono::nanoseconds wireTime(std::size_t bytes) const;

  DevicePathResolver devicePath_;
  int fd_ = -1;
  std::string path_;
  PortSettings port_;
  termios settingsBeforeOpen_{};                   // restored on close
  std::optional<serial_struct> serialBeforeOpen_;  // the driver's flags, restored on close
  bool hasModemLines_ = false;
  std::optional<ReceiveErrorCounts> reportedErrors_;  // empty: the driver keeps no counters
};

}  // namespace rs422
