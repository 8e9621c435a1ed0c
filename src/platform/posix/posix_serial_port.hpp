// SPDX-License-Identifier: MIT
// The serial port on a POSIX terminal device. COMn opens the device that `devicePath`
// names for n; the receive queue is filled from the device on every call that looks at it,
// so a single thread that polls the port sees bytes arrive as if in the background.
// Every wait ends at once on SIGTERM, SIGHUP or SIGINT with TerminationRequest; only the drain
// of output at close, which must not throw, gives the output up instead.
#pragma once

#include <linux/serial.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/port_settings.hpp"
#include "platform/receive_queue.hpp"
#include "platform/serial_port.hpp"

namespace rs422 {

class PosixSerialPort final : public SerialPort {
 public:
  using DevicePathResolver = std::function<std::string(int portNumber)>;

  explicit PosixSerialPort(DevicePathResolver devicePath);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  void openPort(const std::string& portSettings) override;
  void sendText(const std::string& text) override;
  bool portHasData() override;
  std::int32_t bytesWaiting() override;
  std::string readBytes(std::int32_t count) override;
  void closePort() override;
  bool isOpen() const override { return fd_ >= 0; }
  void waitForData(double seconds) override;
  int pollDescriptor() const override { return fd_; }
  void service() override;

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

  void configureDevice();
  void releaseDevice();
  void requireOpen() const;
  void drainDevice();
  void readAvailable();
  void awaitQueued(std::size_t bytes, Deadline deadline);
  void awaitWritable(Deadline deadline);
  bool dataSetReady();
  void awaitDataSetReady(std::chrono::nanoseconds limit);
  void setLine(unsigned long request, int line);
  std::optional<ReceiveErrorCounts> receiveErrorCounts();
  void reportReceiveErrors();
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
  ReceiveQueue queue_;
};

}  // namespace rs422
