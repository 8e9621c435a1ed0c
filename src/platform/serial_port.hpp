// SPDX-License-Identifier: MIT
// The serial port: one device, open at most once at a time, with a 512-byte receive queue.
// Every failure is a PlatformFailure with its number.
//
//   openPort       - opens "COM1:9600,N,8,1,RS,LF": device, rate, parity, data bits, stop bit
//   sendText       - queues every byte; with LF in the settings a line feed follows every
//                    carriage return
//   portHasData    - true when a received byte waits in the queue
//   bytesWaiting   - the number of received bytes waiting
//   readBytes      - the next `count` bytes, in order of arrival, taken from the queue
//   closePort      - drains output (bounded), drops the control lines, releases the device
//   isOpen         - whether the port is open
//   waitForData    - sleeps until a byte waits or `seconds` pass; returns at once if one waits;
//                    may end sooner (a signal caught), and its caller looks again
//   pullReceived   - moves what the device holds into the receive queue (an idle wake-up)
#pragma once

#include <cstdint>
#include <string>

#include "platform/failure.hpp"

namespace rs422 {

inline constexpr std::int32_t kReceiveQueueBytes = 512;

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void openPort(const std::string& settings) = 0;
  virtual void sendText(const std::string& text) = 0;
  virtual bool portHasData() = 0;
  virtual std::int32_t bytesWaiting() = 0;
  virtual std::string readBytes(std::int32_t count) = 0;
  virtual void closePort() = 0;
  virtual bool isOpen() const = 0;
  virtual void waitForData(double seconds) = 0;
  virtual void pullReceived() = 0;
};

}  // namespace rs422
