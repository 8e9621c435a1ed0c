// SPDX-License-Identifier: MIT
// Numbered failure conditions of the platform operations.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rs422 {

enum class Failure : std::int16_t {
  deviceTimeout = 24,      // data set ready not on in time
  deviceFault = 25,        // the device went away or failed (read or write error)
  portNotOpen = 52,        // an operation on a closed port
  portInUse = 55,          // open while open, or the device is held by another program
  deviceIoError = 57,      // framing error, overrun or break since the last read
  badPortSettings = 64,    // name, rate or option not accepted
  deviceUnavailable = 68,  // no device behind the name
  bufferOverflow = 69,     // received bytes lost to a full receive queue
  permissionDenied = 70,   // the device may not be opened by this user
};

// The failure in words; a switch over every Failure, so that -Wswitch names one left out.
std::string_view failureName(Failure failure);

// Raised by a platform operation; handed to the one installed handler. The detail reads
// "device: reason" when the failure names its device, else it is the reason alone.
class PlatformFailure : public std::runtime_error {
 public:
  PlatformFailure(Failure failure, std::string detail)
      : std::runtime_error(detail), failure_(failure), reason_(std::move(detail)) {}
  // A failure of `device` for `reason`, the system's words ("No such file or directory").
  PlatformFailure(Failure failure, std::string device, std::string reason)
      : std::runtime_error(device.empty() ? reason : device + ": " + reason),
        failure_(failure),
        device_(std::move(device)),
        reason_(std::move(reason)) {}
  Failure failure() const { return failure_; }
  std::int16_t number() const { return static_cast<std::int16_t>(failure_); }
  std::string detail() const { return what(); }
  const std::string& device() const { return device_; }
  const std::string& reason() const { return reason_; }

 private:
  Failure failure_;
  std::string device_;
  std::string reason_;
};

// Runs a platform operation; a failure goes to `handle`, and the operation is performed
// again as long as `handle` returns.
template <typename Handle, typename Operation>
auto retriedOnFailure(Handle handle, Operation operation) -> decltype(operation()) {
  for (;;) {
    try {
      return operation();
    } catch (const PlatformFailure& failure) {
      handle(failure);
    }
  }
}

}  // namespace rs422
