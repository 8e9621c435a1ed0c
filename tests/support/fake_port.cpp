// SPDX-License-Identifier: MIT
#include "support/fake_port.hpp"

#include <algorithm>

#include "platform/port_settings.hpp"

namespace rs422::testing {

// Simulates the serial line on the fake clock. Sent text goes to the controller, whose replies
// wait in a list sorted by due time; delivery moves those that are due into the receive queue, and
// a wait advances the clock from one arrival to the next. Scripted failures are thrown at the
// point where each operation would meet them.
void FakePort::requireOpen() const {
  if (!open_) throw PlatformFailure(Failure::portNotOpen, "port not open");
}

PlatformFailure FakePort::scripted(Failure failure, std::string detail) const {
  if (failureDevice.empty() && failureReason.empty()) return {failure, std::move(detail)};
  return {failure, failureDevice, failureReason};
}

void FakePort::openPort(const std::string& settings) {
  // Recorded before any check, so refused attempts are listed too.
  openedWith.push_back(settings);
  if (open_) throw PlatformFailure(Failure::portInUse, "");
  if (openFailure) throw scripted(*openFailure, "");
  if (openFailureNow) {
    if (const std::optional<Failure> failure = openFailureNow()) throw scripted(*failure, "");
  }
  try {
    lineFeedAfterReturn_ = parsePortSettings(settings).lineFeedAfterReturn;
  } catch (const PlatformFailure&) {
    lineFeedAfterReturn_ = true;  // the fake opens any settings
  }
  open_ = true;
}

void FakePort::sendText(const std::string& text) {
  requireOpen();
  if (sendFailure) throw scripted(*sendFailure, "");
  std::string wire;
  for (char c : text) {
    wire += c;
    if (c == '\r' && lineFeedAfterReturn_) wire += '\n';
  }
  // The recorded message has the added line feeds: "A\r" is kept as "A\r\n" when the option is on.
  // A scripted send failure leaves no record.
  if (recordSent) sent.push_back(wire);
  if (!controller) return;
  for (Arrival& arrival : controller(wire)) inject(arrival.delay, std::move(arrival.bytes));
}

void FakePort::inject(double delay, std::string bytes) {
  due_.push_back({clock_.now() + delay, std::move(bytes)});
  // The sort keeps the list's front the earliest arrival, which delivery and nextArrival rely on;
  // being stable, it leaves bytes due at the same time in the order injected.
  std::stable_sort(due_.begin(), due_.end(),
                   [](const Timed& a, const Timed& b) { return a.at < b.at; });
}

void FakePort::deliver() {
  if (serviceFailure) throw scripted(*serviceFailure, "device gone");
  while (!due_.empty() && due_.front().at <= clock_.now()) {
    // Bytes that fall due while the port is closed are dropped.
    if (open_) receiveQueue().push(due_.front().bytes);
    due_.erase(due_.begin());
  }
}

std::optional<double> FakePort::nextArrival() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().at;
}

void FakePort::reportReceiveErrors() {
  if (pendingIoErrors > 0) {
    --pendingIoErrors;
    throw PlatformFailure(Failure::deviceIoError, "framing error");
  }
}

void FakePort::closePort() {
  if (!open_) return;
  open_ = false;
  // Closing a closed port is not counted. Arrivals not yet due stay scheduled and can reach a port
  // opened again before their time.
  ++closeCount;
  receiveQueue().clear();
}

void FakePort::awaitQueued(std::size_t bytes, double seconds) {
  const double until = clock_.now() + seconds;
  while (receiveQueue().count() < bytes) {
    const auto next = nextArrival();
    // The signal wins only when strictly earlier than both the end of the wait and the next
    // arrival; on a tie with an arrival, the bytes are delivered first.
    if (signalAt && *signalAt < until && (!next || *signalAt < *next)) {
      clock_.advanceTo(*signalAt);
      // Cleared before the callback runs, so that the callback can schedule another signal.
      signalAt.reset();
      if (onSignal) onSignal();
      deliver();
      return;
    }
    // An arrival exactly at the limit is still delivered, because the clock reaches it first.
    if (!next || *next >= until) {
      clock_.advanceTo(until);
      deliver();
      return;
    }
    clock_.advanceTo(*next);
    deliver();
  }
}

}  // namespace rs422::testing
