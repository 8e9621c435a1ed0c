// SPDX-License-Identifier: MIT
#include "platform/windows/port_lock_name.hpp"

#include <windows.h>

#include <string_view>

namespace rs422 {

std::wstring portLockName(const std::wstring& devicePath) {
  std::wstring device = devicePath;
  for (const std::wstring_view space : {L"\\\\.\\", L"\\\\?\\"}) {
    if (device.starts_with(space)) {
      device.erase(0, space.size());
      break;
    }
  }
  if (device.ends_with(L':')) device.pop_back();
  if (!device.empty()) CharUpperBuffW(device.data(), static_cast<DWORD>(device.size()));
  // A backslash is the one character that a kernel object's name cannot hold.
  for (wchar_t& c : device) {
    if (c == L'\\') c = L'/';
  }
  return L"Global\\rs422test-port-" + device;
}

}  // namespace rs422
