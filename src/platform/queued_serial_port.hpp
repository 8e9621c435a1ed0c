// SPDX-License-Identifier: MIT
// The receive side that every serial port shares: the receive queue, filled from the device
// on every call that looks at it, so that a single thread that polls the port sees bytes
// arrive as if in the background. Each system's port (and the tests' fake one) says how it
// moves the device's bytes into the queue, reports its receive errors and waits.
//
//   drainDevice         - moves what the device holds into the queue
//   reportReceiveErrors - throws the failure of receive errors since the last report, once
//   awaitQueued         - waits until `bytes` wait in the queue or `seconds` pass, moving what
//                         the device holds meanwhile
//   restOfReadSeconds   - how long readBytes waits for the rest of its count
//   deviceName          - the device, for the failure of an overflow
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/receive_queue.hpp"
#include "platform/serial_port.hpp"

namespace rs422 {

class QueuedSerialPort : public SerialPort {
 public:
  bool portHasData() final;
  std::int32_t bytesWaiting() final;
  std::string readBytes(std::int32_t count) final;
  void waitForData(double seconds) final;
  void pullReceived() final;

 protected:
  // Throws PlatformFailure portNotOpen while the port is closed.
  virtual void requireOpen() const = 0;
  virtual void drainDevice() = 0;
  virtual void reportReceiveErrors() = 0;
  virtual void awaitQueued(std::size_t bytes, double seconds) = 0;
  virtual double restOfReadSeconds() const = 0;
  virtual std::string deviceName() const = 0;

  ReceiveQueue& receiveQueue() { return queue_; }

 private:
  ReceiveQueue queue_;
};

}  // namespace rs422
