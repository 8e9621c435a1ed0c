// SPDX-License-Identifier: MIT
#include "platform/queued_serial_port.hpp"

#include <algorithm>
#include <optional>

namespace rs422 {

namespace {

// The longest wait for data: a day.
constexpr double kLongestWait = 86400.0;

}  // namespace

bool QueuedSerialPort::portHasData() {
  return bytesWaiting() > 0;
}

std::int32_t QueuedSerialPort::bytesWaiting() {
  requireOpen();
  drainDevice();
  return static_cast<std::int32_t>(queue_.count());
}

std::string QueuedSerialPort::readBytes(std::int32_t count) {
  requireOpen();
  drainDevice();
  reportReceiveErrors();
  // Taking the loss also empties the queue, so one overflow is thrown once and the next read
  // starts with new bytes.
  if (const std::optional<std::string> loss = queue_.takeOverflow()) {
    throw PlatformFailure(Failure::bufferOverflow, deviceName(), *loss);
  }
  if (count <= 0) return {};
  const auto wanted = static_cast<std::size_t>(count);
  // The queue holds at most 512 bytes, so a wait for 600 could never be met. If the time runs out
  // first, take returns the fewer bytes that are there.
  awaitQueued(std::min(wanted, ReceiveQueue::kCapacity), restOfReadSeconds());
  return queue_.take(wanted);
}

void QueuedSerialPort::waitForData(double seconds) {
  if (!isOpen()) return;
  drainDevice();
  awaitQueued(1, std::clamp(seconds, 0.0, kLongestWait));
}

void QueuedSerialPort::pullReceived() {
  if (isOpen()) drainDevice();
}

}  // namespace rs422
