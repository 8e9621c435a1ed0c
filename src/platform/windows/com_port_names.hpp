// SPDX-License-Identifier: MIT
// The Windows device behind each port name.
//
//   windowsDevicePath     - a device name as CreateFile opens it: "COM12" becomes "\\.\COM12",
//                           so that ports above COM9 open too; a name that starts with "\\"
//                           already is one and stays as it is
//   windowsDevicePathFor  - the device behind COMn: the device that $RS422_COMn names, when it
//                           is set and not empty, else the Windows port COMn
//   windowsPortDevice     - the same, where the command line or a config file may have
//                           `named` the device first
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rs422 {

std::string windowsDevicePath(const std::string& name);

// `environment` looks a variable up (std::getenv in the program).
std::string windowsDevicePathFor(
    int portNumber,
    const std::function<std::optional<std::string>(const std::string&)>& environment);

std::string windowsPortDevice(
    int portNumber, const std::optional<std::string>& named,
    const std::function<std::optional<std::string>(const std::string&)>& environment);

}  // namespace rs422
