// SPDX-License-Identifier: MIT
// A serial port with a scripted controller behind it, on the fake clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.hpp"
#include "support/fake_clock.hpp"

namespace rs422::testing {

struct Arrival {
  double delay;  // seconds after the send that caused it (or after now, for inject)
  std::string bytes;
};

// What the controller sends back for each message it receives.
using Controller = std::function<std::vector<Arrival>(const std::string& received)>;

class FakePort final : public SerialPort {
 public:
  explicit FakePort(FakeClock& clock) : clock_(clock) {}

  void openPort(const std::string& settings) override;
  void sendText(const std::string& text) override;
  bool portHasData() override;
  std::int32_t bytesWaiting() override;
  std::string readBytes(std::int32_t count) override;
  void closePort() override;
  bool isOpen() const override { return open_; }
  void waitForData(double seconds) override;
  int pollDescriptor() const override { return open_ ? 3 : -1; }
  void service() override { deliver(); }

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
  void deliver();
  void requireOpen() const;
  PlatformFailure scripted(Failure failure, std::string detail) const;

  FakeClock& clock_;
  bool open_ = false;
  std::vector<Timed> due_;
  std::string queue_;
  std::size_t lost_ = 0;
};

}  // namespace rs422::testing
