// SPDX-License-Identifier: MIT
#include "platform/posix/serial_device_list.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

namespace fs = std::filesystem;

// A small machine laid out as sysfs and /dev show it: a USB adapter with its by-id link, a
// USB modem without one, a built-in UART behind the serial core's own devices as newer
// kernels have it, an older UART tied straight to its platform device, a UART port with no
// UART, and ttys with no device.
class FakeMachine : public ::testing::Test {
 protected:
  const testing::TemporaryDirectory folder{"rs422sysfs"};
  const fs::path root = folder.path();
  fs::path sys;
  fs::path dev;

  void SetUp() override {
    sys = root / "sys";
    dev = root / "dev";
    driver("usb-serial", "ftdi_sio");
    driver("usb", "cdc_acm");
    driver("serial-base", "port");
    driver("serial-base", "ctrl");
    driver("pnp", "serial");
    driver("platform", "serial8250");

    const fs::path usb = sys / "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0";
    tty("ttyUSB0", usb / "ttyUSB0", "usb-serial/drivers/ftdi_sio");
    tty("ttyACM0", sys / "devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0", "usb/drivers/cdc_acm");
    usbIds(sys / "devices/pci0000:00/0000:00:14.0/usb1/1-2", "0403", "6001");
    usbIds(sys / "devices/pci0000:00/0000:00:14.0/usb1/1-3", "2341", "0043");
    // The root hub above both has ids of its own, which the nearer device's hide.
    usbIds(sys / "devices/pci0000:00/0000:00:14.0/usb1", "1d6b", "0002");
    const fs::path pnp = sys / "devices/pnp0/00:04";
    bind(pnp, "pnp/drivers/serial");
    bind(pnp / "00:04:0", "serial-base/drivers/ctrl");
    tty("ttyS0", pnp / "00:04:0/00:04:0.0", "serial-base/drivers/port", "4");
    tty("ttyS10", sys / "devices/platform/serial8250/tty10", "platform/drivers/serial8250", "14");
    tty("ttyS1", sys / "devices/platform/serial8250/tty1", "platform/drivers/serial8250", "0");
    fs::create_directories(sys / "class/tty/tty0");
    fs::create_directories(sys / "class/tty/ptmx");

    fs::create_directories(dev / "serial/by-id");
    fs::create_symlink("../../ttyUSB0",
                       dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
  }

  void driver(const std::string& bus, const std::string& name) {
    fs::create_directories(sys / "bus" / bus / "drivers" / name);
  }
  // A `driver` link from a device to a driver directory under sys/bus, relative as in sysfs.
  void bind(const fs::path& device, const std::string& driverUnderBus) {
    fs::create_directories(device);
    fs::create_directory_symlink(fs::relative(sys / "bus" / driverUnderBus, device),
                                 device / "driver");
  }
  void usbIds(const fs::path& device, const std::string& vendor, const std::string& product) {
    std::ofstream(device / "idVendor") << vendor << "\n";
    std::ofstream(device / "idProduct") << product << "\n";
  }
  void tty(const std::string& name, const fs::path& device, const std::string& driverUnderBus,
           const std::string& type = "") {
    bind(device, driverUnderBus);
    const fs::path entry = sys / "class/tty" / name;
    fs::create_directories(entry);
    fs::create_directory_symlink(fs::relative(device, entry), entry / "device");
    if (!type.empty()) std::ofstream(entry / "type") << type << "\n";
  }
};

TEST_F(FakeMachine, ListsTheDevicesWithTheirByIdNamesDriversAndHardware) {
  const std::vector<SerialDevice> devices = listSerialDevices(sys, dev);
  const std::string d = dev.string();
  const std::vector<std::vector<std::string>> want{
      {d + "/ttyACM0", "", "cdc_acm", "usb 2341:0043"},
      {d + "/ttyS0", "", "serial", "uart 16550A"},
      {d + "/ttyS10", "", "serial8250", "uart NS16550A"},
      {d + "/ttyUSB0", d + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "ftdi_sio",
       "usb 0403:6001"},
  };
  ASSERT_EQ(devices.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(devices[i].path, want[i][0]);
    EXPECT_EQ(devices[i].byIdPath, want[i][1]);
    EXPECT_EQ(devices[i].driver, want[i][2]);
    EXPECT_EQ(devices[i].hardware, want[i][3]);
  }
  // In columns: the path, the by-id name or "-", the driver, the hardware.
  const std::string gap(want[3][1].size() + 1, ' ');
  EXPECT_EQ(serialDeviceLines(devices), d + "/ttyACM0  -" + gap + "cdc_acm     usb 2341:0043\n" +
                                            d + "/ttyS0    -" + gap + "serial      uart 16550A\n" +
                                            d + "/ttyS10   -" + gap +
                                            "serial8250  uart NS16550A\n" + d + "/ttyUSB0  " +
                                            want[3][1] + "  ftdi_sio    usb 0403:6001\n");
}

TEST(UartTypes, AnUnknownTypeIsShownByItsNumberAndNoneOutOfRange) {
  const testing::TemporaryDirectory folder("rs422sysfs");
  const fs::path& root = folder.path();
  for (const auto& [name, type] : {std::pair{"ttyS4", "123"}, std::pair{"ttyS5", "x1"}}) {
    fs::create_directories(root / "sys/devices/platform" / name);
    fs::create_directories(root / "sys/class/tty" / name);
    fs::create_directory_symlink(fs::path("../../../devices/platform") / name,
                                 root / "sys/class/tty" / name / "device");
    std::ofstream(root / "sys/class/tty" / name / "type") << type << "\n";
  }
  const std::vector<SerialDevice> devices = listSerialDevices(root / "sys", root / "dev");
  ASSERT_EQ(devices.size(), 2U);
  EXPECT_EQ(devices[0].hardware, "uart type 123");
  EXPECT_EQ(devices[1].hardware, "");
}

TEST_F(FakeMachine, AMachineWithoutSysfsOrDevicesListsNothing) {
  EXPECT_TRUE(listSerialDevices(root / "nothing", root / "nothing").empty());
  EXPECT_EQ(serialDeviceLines({}), "");
}

}  // namespace
}  // namespace rs422
