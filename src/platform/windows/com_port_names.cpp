// SPDX-License-Identifier: MIT
#include "platform/windows/com_port_names.hpp"

namespace rs422 {

// Turns a port number or a given name into the path that CreateFile opens. A `named` device goes
// first, then the variable, then COMn, and each ends in windowsDevicePath, so a variable may hold
// COM12, COM12: or a full path alike.
std::string windowsDevicePath(const std::string& name) {
  if (name.starts_with("\\\\")) return name;
  // "COM1:", as Windows users write a port, is COM1: the device name has no colon.
  const bool colon = name.size() > 1 && name.back() == ':';
  // COM12: becomes \\.\COM12, while a lone colon stays, as the size test wants a character before
  // it.
  return "\\\\.\\" + (colon ? name.substr(0, name.size() - 1) : name);
}

std::string windowsDevicePathFor(
    int portNumber,
    const std::function<std::optional<std::string>(const std::string&)>& environment) {
  const std::optional<std::string> named = environment("RS422_COM" + std::to_string(portNumber));
  if (named && !named->empty()) return windowsDevicePath(*named);
  return windowsDevicePath("COM" + std::to_string(portNumber));
}

std::string windowsPortDevice(
    int portNumber, const std::optional<std::string>& named,
    const std::function<std::optional<std::string>(const std::string&)>& environment) {
  return named ? windowsDevicePath(*named) : windowsDevicePathFor(portNumber, environment);
}

}  // namespace rs422
