// SPDX-License-Identifier: MIT
// One program per port: the mark's name, and the open that another program's mark refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_comm.hpp"
#include "platform/windows/port_lock_name.hpp"
#include "platform/windows/windows_serial_port.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;
using testing::FakeComm;

// Tests the named mutex that keeps two programs off one serial port, first its name and then its
// life. portLockName brings the spellings of a device to one name; the fixture then opens
// WindowsSerialPort objects on a shared FakeComm, whose table of mutexes shows who holds the mark.
// An open asks for the mark before it touches the device, and gives it back on failure, on
// closePort and when the port object ends.
TEST(PortLockName, OneNameForEveryWayOfWritingThePort) {
  const struct {
    std::wstring device;
    std::wstring name;
  } cases[] = {
      {L"\\\\.\\COM12", L"Global\\rs422test-port-COM12"},
      {L"\\\\.\\com12", L"Global\\rs422test-port-COM12"},
      {L"COM12:", L"Global\\rs422test-port-COM12"},
      {L"com12", L"Global\\rs422test-port-COM12"},
      {L"\\\\?\\COM12", L"Global\\rs422test-port-COM12"},
      {L"\\\\.\\Com1:", L"Global\\rs422test-port-COM1"},
      // A backslash cannot be in the name; a longer device path keeps its other parts.
      {L"\\\\?\\ftdibus#vid_0403\\0000", L"Global\\rs422test-port-FTDIBUS#VID_0403/0000"},
  };
  for (const auto& c : cases) {
    // The wide path is narrowed only for the message, which works because the paths are plain
    // ASCII.
    EXPECT_EQ(portLockName(c.device), c.name) << std::string(c.device.begin(), c.device.end());
  }
}

// Two ports on one fake driver stand for two programs on one machine.
class PortLockTest : public ::testing::Test {
 protected:
  // The port number is ignored, so "COM1" in one program and "COM2" in another can lead to the
  // same device.
  static WindowsSerialPort::DevicePathResolver resolver(std::string device) {
    return [device](int) { return device; };
  }
  // Lives in the fixture and so outlasts the ports that a test creates, which use it when they
  // end.
  FakeComm comm;
  SerialTimings timings{200ms, 200ms, 200ms, 200ms};
  const std::wstring com12 = L"Global\\rs422test-port-COM12";
};

TEST_F(PortLockTest, ASecondProgramOnThePortIsRefusedAsAlreadyOpenedUntilTheFirstClosesIt) {
  WindowsSerialPort first(comm, resolver("COM12:"), timings);
  // Another spelling of the same device, so the refusal depends on both giving the same mark name.
  WindowsSerialPort second(comm, resolver("\\\\.\\com12"), timings);
  first.openPort("COM1:9600,N,8,1,RS,LF");
  EXPECT_EQ(comm.mutexes[com12], 1);
  const std::size_t opensBefore = comm.opened.size();
  try {
    second.openPort("COM2:9600,N,8,1,RS,LF");
    ADD_FAILURE() << "the second open was not refused";
  } catch (const PlatformFailure& failure) {
    EXPECT_EQ(failure.failure(), Failure::portInUse) << failure.detail();
    EXPECT_EQ(failure.detail(), "\\\\.\\com12: held by another program");
  }
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(comm.opened.size(), opensBefore) << "the device is not touched by the refused open";
  // The refused open raised the count to 2 for a moment; closing its handle brings it back to 1.
  EXPECT_EQ(comm.mutexes[com12], 1) << "the refused open keeps no mark";

  first.closePort();  // going off-line
  // count() rather than [], which would insert the missing name with 0, and the fake takes that as
  // another user's mark.
  EXPECT_EQ(comm.mutexes.count(com12), 0U);
  second.openPort("COM2:9600,N,8,1,RS,LF");
  EXPECT_TRUE(second.isOpen());
  EXPECT_EQ(comm.mutexes[com12], 1);
}

TEST_F(PortLockTest, TheMarkIsHeldOnlyWhileThePortIsOpen) {
  {
    WindowsSerialPort port(comm, resolver("COM12"), timings);
    // The key is the path exactly as the resolver gives it, not the mark's name.
    comm.openErrors[L"COM12"] = ERROR_FILE_NOT_FOUND;
    EXPECT_THROW(port.openPort("COM1:9600,N,8,1,RS,LF"), PlatformFailure);
    EXPECT_TRUE(comm.mutexes.empty()) << "an open that fails keeps no mark";
    comm.openErrors.clear();
    // Here the device opens and fails only at the next step, so the mark must be given back from
    // further on.
    comm.getStateError = ERROR_INVALID_FUNCTION;
    EXPECT_THROW(port.openPort("COM1:9600,N,8,1,RS,LF"), PlatformFailure);
    EXPECT_TRUE(comm.mutexes.empty()) << "no communications device: no mark";
    comm.getStateError = 0;
    port.openPort("COM1:9600,N,8,1,RS,LF");
    EXPECT_EQ(comm.mutexes[com12], 1);
  }
  EXPECT_TRUE(comm.mutexes.empty()) << "the port's end closes it and gives the mark back";
  // One request for each of the three opens, the failed ones included.
  EXPECT_EQ(comm.mutexesAsked.size(), 3U);
}

TEST_F(PortLockTest, AMarkOfAnotherUserThatCannotBeOpenedRefusesTheOpenToo) {
  // The 0 makes createMutex return null with ERROR_ACCESS_DENIED, unlike the case above, where a
  // handle comes back.
  comm.mutexes[com12] = 0;
  WindowsSerialPort port(comm, resolver("\\\\.\\COM12"), timings);
  try {
    port.openPort("COM1:9600,N,8,1,RS,LF");
    ADD_FAILURE() << "not refused";
  } catch (const PlatformFailure& failure) {
    EXPECT_EQ(failure.failure(), Failure::portInUse) << failure.detail();
  }
  // No path was tried, which shows that the mark is asked for before the device.
  EXPECT_TRUE(comm.opened.empty());
}

}  // namespace
}  // namespace rs422
