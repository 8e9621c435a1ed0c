// SPDX-License-Identifier: MIT
#include "platform/posix/serial_device_list.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/device_table.hpp"

namespace rs422 {

namespace fs = std::filesystem;

namespace {

// A device's parents are few; a deeper walk is a loop in a broken tree.
constexpr int kDeepestParent = 32;

std::string firstLineOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The device name that each link in <dev>/serial/by-id leads to, with the link's path.
std::map<std::string, std::string> byIdNames(const fs::path& devRoot) {
  std::map<std::string, std::string> names;
  std::error_code error;
  for (const fs::directory_entry& link :
       fs::directory_iterator(devRoot / "serial" / "by-id", error)) {
    const fs::path target = fs::read_symlink(link.path(), error);
    if (error) continue;
    const std::string device = target.filename().string();
    const std::string path = link.path().string();
    auto [at, added] = names.emplace(device, path);
    if (!added && path < at->second) at->second = path;  // the same name on every run
  }
  return names;
}

// The driver of the device or of the nearest parent that has one. The serial core's own
// "port" and "ctrl" devices, which newer kernels put between a UART's tty and its hardware,
// are passed over for the driver of the hardware.
std::string driverOf(fs::path device, const fs::path& sysRoot) {
  std::error_code error;
  for (int depth = 0; depth < kDeepestParent && device != sysRoot && device.has_relative_path();
       ++depth) {
    const fs::path driver = fs::read_symlink(device / "driver", error);
    if (!error) {
      const std::string bus = driver.parent_path().parent_path().filename().string();
      if (bus != "serial-base") return driver.filename().string();
    }
    device = device.parent_path();
  }
  return {};
}

// The serial core's names of its UART types (PORT_8250 = 1 and on, in <linux/serial_core.h>).
std::string uartTypeName(const std::string& type) {
  static constexpr std::array<const char*, 16> kNames{
      "",        "8250",     "16450",  "16550",   "16550A",  "Cirrus", "ST16650",  "ST16650V2",
      "TI16750", "Startech", "16C950", "ST16654", "XR16850", "RSA",    "NS16550A", "XScale"};
  if (type.empty() || type.size() > 4 ||
      !std::all_of(type.begin(), type.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  const std::size_t number = std::stoul(type);
  if (number == 0) return {};
  return "uart " + std::string(number < kNames.size() ? kNames[number] : "type " + type);
}

// The vendor and product ids of the nearest USB device above `device`.
std::string usbIdsOf(fs::path device, const fs::path& sysRoot) {
  for (int depth = 0; depth < kDeepestParent && device != sysRoot && device.has_relative_path();
       ++depth) {
    const std::string vendor = firstLineOf(device / "idVendor");
    const std::string product = firstLineOf(device / "idProduct");
    if (!vendor.empty() && !product.empty()) return "usb " + vendor + ":" + product;
    device = device.parent_path();
  }
  return {};
}

}  // namespace

std::vector<SerialDevice> listSerialDevices(const fs::path& sysRoot, const fs::path& devRoot) {
  const std::map<std::string, std::string> byId = byIdNames(devRoot);
  std::vector<SerialDevice> devices;
  std::error_code error;
  const fs::path root = fs::weakly_canonical(sysRoot, error);
  for (const fs::directory_entry& tty : fs::directory_iterator(sysRoot / "class" / "tty", error)) {
    const fs::path device = fs::canonical(tty.path() / "device", error);
    if (error) continue;  // no device behind it: a virtual terminal, a pseudo-terminal
    const std::string type = firstLineOf(tty.path() / "type");
    if (type == "0") continue;  // a UART port with no UART
    const std::string name = tty.path().filename().string();
    const auto link = byId.find(name);
    std::string hardware = uartTypeName(type);
    if (hardware.empty()) hardware = usbIdsOf(device, root);
    devices.push_back({(devRoot / name).string(), link == byId.end() ? "" : link->second,
                       driverOf(device, root), hardware});
  }
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return deviceNameOrder(a.path, b.path);
  });
  return devices;
}

std::string serialDeviceLines(const std::vector<SerialDevice>& devices) {
  std::vector<std::vector<std::string>> rows;
  for (const SerialDevice& d : devices) rows.push_back({d.path, d.byIdPath, d.driver, d.hardware});
  return deviceTableLines(rows);
}

}  // namespace rs422
