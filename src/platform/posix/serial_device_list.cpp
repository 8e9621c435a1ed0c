#include "platform/posix/serial_device_list.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>
#include <tuple>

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

// ttyS2 before ttyS10: names in order of their letters, then of their number.
bool naturalOrder(const SerialDevice& a, const SerialDevice& b) {
  const auto key = [](const std::string& path) {
    const std::size_t digits = path.find_last_not_of("0123456789") + 1;
    const std::string number = path.substr(digits);
    return std::make_tuple(path.substr(0, digits), number.size(), number);
  };
  return key(a.path) < key(b.path);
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
    if (firstLineOf(tty.path() / "type") == "0") continue;  // a UART port with no UART
    const std::string name = tty.path().filename().string();
    const auto link = byId.find(name);
    devices.push_back({(devRoot / name).string(), link == byId.end() ? "" : link->second,
                       driverOf(device, root)});
  }
  std::sort(devices.begin(), devices.end(), naturalOrder);
  return devices;
}

std::string serialDeviceLines(const std::vector<SerialDevice>& devices) {
  std::size_t pathWidth = 0;
  std::size_t byIdWidth = 0;
  for (const SerialDevice& d : devices) {
    pathWidth = std::max(pathWidth, d.path.size());
    byIdWidth = std::max(byIdWidth, std::max<std::size_t>(d.byIdPath.size(), 1));
  }
  std::string lines;
  for (const SerialDevice& d : devices) {
    const std::string byIdPath = d.byIdPath.empty() ? "-" : d.byIdPath;
    std::string line = d.path + std::string(pathWidth - d.path.size() + 2, ' ') + byIdPath +
                       std::string(byIdWidth - byIdPath.size() + 2, ' ') +
                       (d.driver.empty() ? "-" : d.driver);
    lines += line + "\n";
  }
  return lines;
}

}  // namespace rs422
