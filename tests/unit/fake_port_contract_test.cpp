// SPDX-License-Identifier: MIT
// The SerialPort contract on the tests' FakePort, on the fake clock.
#include <string>

#include "support/fake_clock.hpp"
#include "support/fake_port.hpp"
#include "support/serial_port_contract.hpp"

namespace rs422::testing {
namespace {

// Adapts FakePort to the calls the shared contract suite makes on a rig.
class FakePortRig {
 public:
  SerialPort& port() { return fake_; }
  std::string deviceName() const { return {}; }
  void sends(const std::string& bytes, double delay = 0.0) { fake_.inject(delay, bytes); }
  // Takes the first bytes sent and keeps the rest for later: with "abc" on the wire, a count of 1
  // returns "a" and leaves "bc". The minimum matters because substr throws when its start lies
  // past the end.
  std::string wire(std::size_t count) {
    std::string sent = wireRest();
    wireLeft_ = sent.substr(std::min(count, sent.size()));
    return sent.substr(0, count);
  }
  std::string wireRest() {
    std::string sent = wireLeft_;
    for (const std::string& message : fake_.sent) sent += message;
    fake_.sent.clear();
    wireLeft_.clear();
    return sent;
  }
  double now() const { return clock_.now(); }
  void settle() {}

 private:
  // Declared before the port, which is constructed from it.
  FakeClock clock_;
  FakePort fake_{clock_};
  std::string wireLeft_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(FakePort, SerialPortContract, FakePortRig);

}  // namespace
}  // namespace rs422::testing
