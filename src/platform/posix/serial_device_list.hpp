// SPDX-License-Identifier: MIT
// The serial devices of this machine, found in sysfs without opening any: opening a serial
// port raises its modem lines, which a connected controller may act on.
//
//   listSerialDevices   - every tty in <sys>/class/tty with a device behind it, but the
//                         built-in UART ports where the kernel found no UART (type 0); its
//                         driver, its name in <dev>/serial/by-id where it has one, and its
//                         hardware: the UART type, or the USB vendor and product ids
//   serialDeviceLines   - one line a device: path, by-id name or "-", driver, hardware
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rs422 {

struct SerialDevice {
  std::string path;      // /dev/ttyUSB0
  std::string byIdPath;  // /dev/serial/by-id/usb-FTDI_..., or empty
  std::string driver;    // ftdi_sio, serial, ...; empty when sysfs names none
  std::string hardware;  // "uart 16550A", "usb 0403:6001"; empty when sysfs tells neither
};

std::vector<SerialDevice> listSerialDevices(const std::filesystem::path& sysRoot = "/sys",
                                            const std::filesystem::path& devRoot = "/dev");

std::string serialDeviceLines(const std::vector<SerialDevice>& devices);

}  // namespace rs422
