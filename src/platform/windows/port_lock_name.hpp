// SPDX-License-Identifier: MIT
// The name of the mutex that marks a port as held by a program: one program per port, also
// where the driver does not enforce the open's share mode (Wine's does not). The name comes
// from the device as opened, upper-cased, without the device namespace (\\.\ or \\?\) and
// without a trailing colon, so that COM12 named as COM12, com12:, or \\.\COM12 is one port.
// It lives in the Global\ namespace: a port is the machine's, whichever session opens it.
//
//   portLockName  - "Global\rs422test-port-COM12" for \\.\COM12; any other backslash becomes /
#pragma once

#include <string>

namespace rs422 {

std::wstring portLockName(const std::wstring& devicePath);

}  // namespace rs422
