// SPDX-License-Identifier: MIT
// The serial port on a Windows communications device. COMn opens the device that
// `devicePath` names for n, once in the whole machine (port_lock_name). Every transfer is
// overlapped and every wait has its bound; one read at a time stays waiting on the device, so that
// the bytes that come are seen at once and the console's wait can sleep on the port with the
// keyboard.
//
//   receiveEvent  - an event set when the device has handed in bytes or failed, for a wait
//                   on the console and the port together; nullptr while the port is closed
//
// `stopEvent` (may be nullptr), when set, ends a wait for bytes at once, as a caught signal
// ends it on POSIX: the caller looks again at what it waits for (a batch run's stop request).
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "platform/port_settings.hpp"
#include "platform/queued_serial_port.hpp"
#include "platform/windows/comm_api.hpp"

namespace rs422 {

// The handshake and output limits; tests shorten them.
struct SerialTimings {
  std::chrono::milliseconds dataSetReadyAtOpen{10'000};
  std::chrono::milliseconds dataSetReadyPerSend{1'000};
  std::chrono::milliseconds outputSlack{1'000};  // beyond the wire time of the bytes to go
  std::chrono::milliseconds restOfRead{2'000};   // for readBytes to get its whole count
};

class WindowsSerialPort final : public QueuedSerialPort {
 public:
  using DevicePathResolver = std::function<std::string(int portNumber)>;

  WindowsSerialPort(CommApi& api, DevicePathResolver devicePath, SerialTimings timings = {},
                    HANDLE stopEvent = nullptr);
  ~WindowsSerialPort() override;
  WindowsSerialPort(const WindowsSerialPort&) = delete;
  WindowsSerialPort& operator=(const WindowsSerialPort&) = delete;

  void openPort(const std::string& portSettings) override;
  void sendText(const std::string& text) override;
  void closePort() override;
  bool isOpen() const override { return device_ != INVALID_HANDLE_VALUE; }

  // Never throws: a failure of the device leaves the event set, so that the wait ends and
  // the next pullReceived() reports it.
  HANDLE receiveEvent() noexcept;

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  void requireOpen() const override;
  void drainDevice() override;
  void reportReceiveErrors() override;
  void awaitQueued(std::size_t bytes, double seconds) override;
  double restOfReadSeconds() const override;
  std::string deviceName() const override { return path_; }

  void claimPort(const std::string& path, const std::wstring& widePath);
  void unclaimPort();
  void configureDevice();
  void releaseDevice();
  PlatformFailure deviceFailure(DWORD error) const;
  bool readComStatus(COMSTAT& status);
  void startRead(DWORD waiting);
  bool finishRead();
  std::size_t writeSome(const char* bytes, std::size_t size);
  void cancelTransfer(OVERLAPPED& overlapped, bool& pending);
  bool dataSetReady();
  void awaitDataSetReady(std::chrono::milliseconds limit);
  void drainOutput();
  std::chrono::nanoseconds wireTime(std::size_t bytes) const;

  CommApi& api_;
  DevicePathResolver devicePath_;
  SerialTimings timings_;
  HANDLE stopEvent_;  // not the port's own
  HANDLE device_ = INVALID_HANDLE_VALUE;
  HANDLE portLock_ = nullptr;  // the mark that the port is this program's, while it is open
  std::string path_;
  PortSettings port_;
  DCB settingsBeforeOpen_{};  // restored on close
  bool hasModemLines_ = false;
  DWORD receiveErrors_ = 0;  // the driver's error flags not yet reported

  OVERLAPPED read_{};
  bool readPending_ = false;
  bool readingHeldBytes_ = false;  // the read asks for bytes the driver holds, not for more
  std::array<char, 4096> readBuffer_{};
  OVERLAPPED write_{};
  bool writePending_ = false;
};

}  // namespace rs422
