// SPDX-License-Identifier: MIT
// A serial port with a scripted controller behind it, on the fake clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/queued_serial_port.hpp"
#include "support/fake_clock.hpp"

namespace rs422::testing {

struct Arrival {
  double delay;  // seconds after the send that caused it (or after now, for inject)
  std::string bytes;
};

// What the controller sends back for each message it receives.
using Controller = std::function<std::vector<Arrival>(const std::string& received)>;

class FakePort final : public QueuedSerialPort {
 public:
  explicit FakePort(FakeClock& clock) : clock_(clock) {}

  void openPort(const std::string& settings) override;
  void sendText(const std::string& text) override;
  void closePort() override;
  bool isOpen() const override { return open_; }

  // Script.
  Controller controller;
  std::optional<Failure> openFailure;
  // Asked at every open after openFailure: a failure for this one, or none (a device that
  // comes back).
  std::function<std::optional<Failure>()> openFailureNow;
  std::optional<Failure> sendFailure;
  std::optional<Failure> serviceFailure;
  int pendingIoErrors = 0;  // raised by the next reads, one each
  // The device and the system's reason that the scripted failures above carry, when set.
  std::string failureDevice;
  std::string failureReason;
  void inject(double delay, std::string bytes);
  // A signal caught at monotonic time `signalAt`: `onSignal` runs then, and the wait that
  // spans it ends there, as the system's port ends its wait for bytes on a caught signal.
  std::optional<double> signalAt;
  std::function<void()> onSignal;

  // Record.
  bool recordSent = true;  // off for runs too long to keep every message
  std::vector<std::string> openedWith;
  std::vector<std::string> sent;  // bytes as they went onto the wire
  int closeCount = 0;

  // The time of the next byte due to arrive, if any.
  std::optional<double> nextArrival() const;

 private:
  struct Timed {
    double at;
    std::string bytes;
  };
  // The device's side: the scripted arrivals that are due go into the queue; a wait moves
  // the fake clock on to the next arrival. A read takes only what is there.
  void requireOpen() const override;
  void drainDevice() override { deliver(); }
  void reportReceiveErrors() override;
  void awaitQueued(std::size_t bytes, double seconds) override;
  double restOfReadSeconds() const override { return 0.0; }
  std::string deviceName() const override { return {}; }

  void deliver();
  PlatformFailure scripted(Failure failure, std::string detail) const;

  FakeClock& clock_;
  bool open_ = false;
  bool lineFeedAfterReturn_ = true;  // the LF option of the settings opened
  std::vector<Timed> due_;
};

}  // namespace rs422::testing
