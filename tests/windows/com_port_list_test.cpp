// SPDX-License-Identifier: MIT
#include "platform/windows/com_port_list.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// Tests the list of serial ports in two steps: comPortsOf joins the registered ports with the
// Ports class devices by port name, and comPortLines turns the result into aligned text. The last
// test runs the same kind of listing on the real machine, where only the shape of the lines can be
// checked.
TEST(ComPortList, RegisteredPortsTakeTheirNamesFromTheDeviceManagerInTheOrderOfTheirNumbers) {
  const std::vector<RegisteredPort> registered = {
      {"\\Device\\VCP0", "COM10"},           {"\\Device\\Serial0", "COM1"},
      {"\\Device\\com0com10", "CNCA0"},  // a virtual pair: not of the Ports class
      {"\\Device\\ProlificSerial0", "COM3"}, {"\\Device\\Serial0", "com1"},  // the same port twice
  };
  const std::vector<PortsClassDevice> devices = {
      {"COM3", "Prolific USB-to-Serial Comm Port (COM3)", "Ser2pl"},
      {"LPT1", "Printer Port (LPT1)", "Parport"},
      {"COM10", "USB Serial Port (COM10)", "FTDIBUS"},
      {"COM1", "Communications Port (COM1)", "Serial"},
      {"COM2", "USB Serial Device (COM2)", "usbser"},  // present, but its driver registered none
  };
  // LPT1 is left out, "com1" merges with COM1, and a missing half shows as "-". COM2 stands before
  // COM10, which sorting as text would reverse. The longest description has 39 characters, so the
  // next column starts two spaces after it.
  EXPECT_EQ(comPortLines(comPortsOf(registered, devices)),
            "CNCA0  -                                        -        \\Device\\com0com10\n"
            "COM1   Communications Port (COM1)               Serial   \\Device\\Serial0\n"
            "COM2   USB Serial Device (COM2)                 usbser   -\n"
            "COM3   Prolific USB-to-Serial Comm Port (COM3)  Ser2pl   \\Device\\ProlificSerial0\n"
            "COM10  USB Serial Port (COM10)                  FTDIBUS  \\Device\\VCP0\n");
}

TEST(ComPortList, NoPortsListNothingAndWhatADeviceSaysCannotActOnTheConsole) {
  EXPECT_EQ(comPortLines(comPortsOf({}, {})), "");
  // The escape and the carriage return each become "?"; "[2J" stays, as it is plain text without
  // the escape.
  EXPECT_EQ(comPortLines(
                comPortsOf({{"\\Device\\X", "COM4"}}, {{"COM4", "Port\x1B[2J (COM4)", "drv\r"}})),
            "COM4  Port?[2J (COM4)  drv?  \\Device\\X\n");
}

// What this machine's system reports; under Wine, the ports that its prefix maps.
TEST(ComPortList, TheMachinesPortsAreListedWithoutOpeningOne) {
  const std::string lines = listComPorts();
  std::cout << lines;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    // This must stop the test: npos + 1 wraps to 0 and the loop would start again for ever.
    ASSERT_NE(end, std::string::npos) << "every line ends";
    EXPECT_GT(end, at) << "no empty line";
    at = end + 1;
  }
}

}  // namespace
}  // namespace rs422
