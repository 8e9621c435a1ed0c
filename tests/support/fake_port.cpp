// SPDX-License-Identifier: MIT
#include "support/fake_port.hpp"

#include <algorithm>

#include "platform/receive_queue.hpp"

namespace rs422::testing {

void FakePort::requireOpen() const {
  if (!open_) throw PlatformFailure(Failure::badFileNumber, "port not open");
}

PlatformFailure FakePort::scripted(Failure failure, std::string detail) const {
  if (failureDevice.empty() && failureReason.empty()) return {failure, std::move(detail)};
  return {failure, failureDevice, failureReason};
}

void FakePort::openPort(const std::string& settings) {
  openedWith.push_back(settings);
  if (open_) throw PlatformFailure(Failure::fileAlreadyOpen, "");
  if (openFailure) throw scripted(*openFailure, "");
  if (openFailureNow) {
    if (const std::optional<Failure> failure = openFailureNow()) throw scripted(*failure, "");
  }
  open_ = true;
}

void FakePort::sendText(const std::string& text) {
  requireOpen();
  if (sendFailure) throw scripted(*sendFailure, "");
  std::string wire;
  for (char c : text) {
    wire += c;
    if (c == '\r') wire += '\n';
  }
  if (recordSent) sent.push_back(wire);
  if (!controller) return;
  for (Arrival& arrival : controller(wire)) inject(arrival.delay, std::move(arrival.bytes));
}

void FakePort::inject(double delay, std::string bytes) {
  due_.push_back({clock_.now() + delay, std::move(bytes)});
  std::stable_sort(due_.begin(), due_.end(),
                   [](const Timed& a, const Timed& b) { return a.at < b.at; });
}

void FakePort::deliver() {
  if (serviceFailure) throw scripted(*serviceFailure, "device gone");
  while (!due_.empty() && due_.front().at <= clock_.now()) {
    if (open_) {
      for (char c : due_.front().bytes) {
        if (queue_.size() < static_cast<std::size_t>(kReceiveQueueBytes)) {
          queue_ += c;
        } else {
          ++lost_;
        }
      }
    }
    due_.erase(due_.begin());
  }
}

std::optional<double> FakePort::nextArrival() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().at;
}

bool FakePort::portHasData() {
  requireOpen();
  deliver();
  return !queue_.empty();
}

std::int32_t FakePort::bytesWaiting() {
  requireOpen();
  deliver();
  return static_cast<std::int32_t>(queue_.size());
}

std::string FakePort::readBytes(std::int32_t count) {
  requireOpen();
  deliver();
  if (pendingIoErrors > 0) {
    --pendingIoErrors;
    throw PlatformFailure(Failure::deviceIoError, "framing error");
  }
  if (lost_ > 0) {
    // As the real port: what waits is discarded with the bytes that were lost.
    const std::string text = lossText(lost_, queue_.size());
    lost_ = 0;
    queue_.clear();
    throw PlatformFailure(Failure::bufferOverflow, text);
  }
  const auto n = std::min(static_cast<std::size_t>(count), queue_.size());
  std::string bytes = queue_.substr(0, n);
  queue_.erase(0, n);
  return bytes;
}

void FakePort::closePort() {
  if (!open_) return;
  open_ = false;
  ++closeCount;
  queue_.clear();
  lost_ = 0;
}

void FakePort::waitForData(double seconds) {
  requireOpen();
  deliver();
  if (!queue_.empty()) return;
  const double until = clock_.now() + seconds;
  const auto next = nextArrival();
  clock_.advanceTo(next && *next < until ? *next : until);
  deliver();
}

}  // namespace rs422::testing
