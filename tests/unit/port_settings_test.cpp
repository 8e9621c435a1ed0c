// SPDX-License-Identifier: MIT
#include "platform/port_settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/posix/terminal_settings.hpp"

namespace rs422 {
namespace {

// Checks how parsePortSettings turns a text into a PortSettings or throws a PlatformFailure, and
// how devicePathFor turns a port number into a device path. Accepted texts are compared field by
// field with the expected settings, while rejected ones must throw badPortSettings with a detail.
// No test opens a device: devicePathFor gets a lookup function in place of the real environment.
struct AcceptedCase {
  std::string text;
  PortSettings expected;
};

TEST(PortSettings, ReadsEveryItem) {
  // Letters are read in either case but stored as capitals, so "e" gives parity 'E'. RS and LF may
  // come in either order, and leaving one out leaves its flag false.
  const std::vector<AcceptedCase> cases{
      {"COM1:9600,N,8,1,RS,LF", {1, 9600, 'N', 8, 1, true, true}},
      {"COM2:1200,O,7,1,RS,LF", {2, 1200, 'O', 7, 1, true, true}},
      {"COM3:4800,E,7,2", {3, 4800, 'E', 7, 2, false, false}},
      {"COM4:115200,N,8,1,LF", {4, 115200, 'N', 8, 1, false, true}},
      {"com4:50,e,7,1,rs", {4, 50, 'E', 7, 1, true, false}},
      {"Com1:2400,n,8,2,lf,rs", {1, 2400, 'N', 8, 2, true, true}},
  };
  for (const auto& c : cases) {
    const PortSettings got = parsePortSettings(c.text);
    EXPECT_EQ(got.portNumber, c.expected.portNumber) << c.text;
    EXPECT_EQ(got.baudRate, c.expected.baudRate) << c.text;
    EXPECT_EQ(got.parity, c.expected.parity) << c.text;
    EXPECT_EQ(got.dataBits, c.expected.dataBits) << c.text;
    EXPECT_EQ(got.stopBits, c.expected.stopBits) << c.text;
    EXPECT_EQ(got.requestToSendOff, c.expected.requestToSendOff) << c.text;
    EXPECT_EQ(got.lineFeedAfterReturn, c.expected.lineFeedAfterReturn) << c.text;
  }
}

TEST(PortSettings, EveryStandardRateIsAcceptedAndHasATerminalSpeed) {
  for (int rate : {50, 75, 110, 134, 150, 200, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400,
                   57600, 115200}) {
    const std::string text = "COM1:" + std::to_string(rate) + ",N,8,1,RS,LF";
    EXPECT_EQ(parsePortSettings(text).baudRate, rate) << text;
    // A rate the parser accepts must also have a terminal speed, so both are checked from the same
    // list.
    EXPECT_TRUE(speedFor(rate).has_value()) << rate;
  }
}

TEST(PortSettings, RejectsWhatIsNotAcceptedAsBadFileName) {
  // Some texts fail only by combination: O and E go with 7 data bits and N with 8, so "O,8" and
  // "N,7" are refused although each item is accepted elsewhere.
  const std::vector<std::string> rejected{
      "",
      "COM1",
      "COM0:9600,N,8,1,RS,LF",
      "COM5:9600,N,8,1,RS,LF",
      "COM12:9600,N,8,1,RS,LF",
      "LPT1:9600,N,8,1,RS,LF",
      " COM1:9600,N,8,1,RS,LF",
      "COM1:9601,N,8,1,RS,LF",
      "COM1:0,N,8,1,RS,LF",
      "COM1:-9600,N,8,1,RS,LF",
      "COM1:9600.0,N,8,1,RS,LF",
      "COM1:230400,N,8,1,RS,LF",
      "COM1:99999999999,N,8,1,RS,LF",
      "COM1:,N,8,1,RS,LF",
      "COM1:9600,M,8,1,RS,LF",
      "COM1:9600,NN,8,1,RS,LF",
      "COM1:9600,,8,1,RS,LF",
      "COM1:9600,O,8,1,RS,LF",
      "COM1:9600,E,8,1,RS,LF",
      "COM1:9600,N,7,1,RS,LF",
      "COM1:9600,N,6,1,RS,LF",
      "COM1:9600,N,9,1,RS,LF",
      "COM1:9600,N,8,0,RS,LF",
      "COM1:9600,N,8,3,RS,LF",
      "COM1:9600,N,8",
      "COM1:9600,N,8,1,CS",
      "COM1:9600,N,8,1,RS,LF,",
      "COM1:9600,N,8,1,,LF",
      "COM1:9600,N,8,1,RS LF",
      "COM1:9600,N,8,1,RS,LF,BIN",
  };
  for (const auto& text : rejected) {
    try {
      parsePortSettings(text);
      // Does not end the test, so the remaining texts are still tried. An exception of another
      // type passes the catch below and fails the test.
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const PlatformFailure& failure) {
      EXPECT_EQ(failure.failure(), Failure::badPortSettings) << text << ": " << failure.detail();
      EXPECT_FALSE(failure.detail().empty()) << text;
    }
  }
}

TEST(DevicePathFor, UsesTheSerialDeviceUnlessTheEnvironmentNamesAnother) {
  const std::map<std::string, std::string> variables{{"RS422_COM2", "/dev/pts/7"},
                                                     {"RS422_COM3", ""}};
  // Keeps an unset variable (nullopt) apart from an empty one (""), since devicePathFor must fall
  // back to the serial device for both.
  const auto environment = [&](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  // Ports count from 1 and ttyS devices from 0, so port 4 falls back to /dev/ttyS3.
  EXPECT_EQ(devicePathFor(1, environment), "/dev/ttyS0");
  EXPECT_EQ(devicePathFor(2, environment), "/dev/pts/7");
  EXPECT_EQ(devicePathFor(3, environment), "/dev/ttyS2") << "an empty variable names nothing";
  EXPECT_EQ(devicePathFor(4, environment), "/dev/ttyS3");
}

}  // namespace
}  // namespace rs422
