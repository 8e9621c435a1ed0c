// SPDX-License-Identifier: MIT
#include "platform/windows/com_port_list.hpp"

// setupapi.h needs the types of windows.h first.
// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <cctype>

#include "platform/device_table.hpp"
#include "platform/shown_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace rs422 {
namespace {

// The device manager's class of serial and parallel ports (GUID_DEVCLASS_PORTS).
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr DWORD kLongestName = 1024;  // characters of a value's name or text

std::string lowerCase(std::string text) {
  // tolower is defined only for unsigned char values and EOF, so a byte of 0x80 or more must not
  // reach it as a negative char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isComPort(const std::string& name) {
  // Searching backwards from position 0 can match only at the start: "COM3" and "com3" pass,
  // "LPT1" does not.
  return lowerCase(name).rfind("com", 0) == 0;
}

// A string value of an open key; empty when there is none.
std::string stringValue(HKEY key, const wchar_t* name) {
  wchar_t text[kLongestName + 1] = {};
  // The size given leaves out the last character, which stays zero: a registry string may be
  // stored without its terminator.
  DWORD bytes = sizeof(text) - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  // The byte count may include a terminator, so the text ends at the first null or at the count,
  // whichever comes first.
  return narrowed(std::wstring_view(text, wcsnlen(text, bytes / sizeof(wchar_t))));
}

std::string deviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t text[kLongestName + 1] = {};
  DWORD type = 0;
  // A missing property, one of another type and one too long for the buffer all give an empty
  // text, so the device is still listed without it.
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                         reinterpret_cast<BYTE*>(text),
                                         sizeof(text) - sizeof(wchar_t), nullptr) ||
      type != REG_SZ) {
    return {};
  }
  return narrowed(text);
}

}  // namespace

std::vector<RegisteredPort> readSerialComm() {
  std::vector<RegisteredPort> ports;
  HKEY key = nullptr;
  // Where the key cannot be opened the list is empty, and comPortsOf can still find ports among
  // the present devices.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return ports;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[kLongestName + 1] = {};
    wchar_t data[kLongestName + 1] = {};
    // Both sizes are set anew for each value, because the call overwrites them with the lengths it
    // found; left as they were, a short value would make the next longer one fail.
    DWORD nameLength = kLongestName;
    DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    // The name's length is in characters without the terminator, while the data's is in bytes and
    // may include it.
    ports.push_back(
        {narrowed(std::wstring_view(name, nameLength)),
         narrowed(std::wstring_view(data, wcsnlen(data, dataBytes / sizeof(wchar_t))))});
  }
  RegCloseKey(key);
  return ports;
}

std::vector<PortsClassDevice> readPortsClass() {
  std::vector<PortsClassDevice> devices;
  const HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return devices;
  SP_DEVINFO_DATA device{};
  // The enumeration refuses a structure whose size is not filled in.
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    PortsClassDevice found;
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key != INVALID_HANDLE_VALUE) {
      found.name = stringValue(key, L"PortName");
      RegCloseKey(key);
    }
    found.friendlyName = deviceProperty(set, device, SPDRP_FRIENDLYNAME);
    found.service = deviceProperty(set, device, SPDRP_SERVICE);
    // A device without a readable port name cannot be matched or opened by name, so it is dropped.
    // Parallel ports belong to this class too and may stay here; comPortsOf leaves them out.
    if (!found.name.empty()) devices.push_back(found);
  }
  SetupDiDestroyDeviceInfoList(set);
  return devices;
}

// Registered ports come first and take their descriptions from the device of the same name,
// ignoring case. With "COM3" registered and "com3", "COM4" and "LPT1" present, the result is COM3
// with its description and COM4 with an empty kernel device.
std::vector<ComPort> comPortsOf(const std::vector<RegisteredPort>& registered,
                                const std::vector<PortsClassDevice>& devices) {
  std::vector<ComPort> ports;
  const auto sameName = [](const std::string& name) {
    // The predicate keeps its own lowered copy of the name, so it does not depend on the
    // argument's lifetime, and it fits every entry type that has a name.
    return
        [wanted = lowerCase(name)](const auto& entry) { return lowerCase(entry.name) == wanted; };
  };
  for (const RegisteredPort& r : registered) {
    // The first entry of a name wins. These names are not tested for "com", as a driver may
    // register a serial port under another name.
    if (r.name.empty() || std::any_of(ports.begin(), ports.end(), sameName(r.name))) continue;
    ComPort port{r.name, "", "", r.kernelDevice};
    const auto device = std::find_if(devices.begin(), devices.end(), sameName(r.name));
    if (device != devices.end()) {
      port.friendlyName = device->friendlyName;
      port.service = device->service;
    }
    ports.push_back(port);
  }
  // A present port whose driver registered none, such as one that is being installed.
  for (const PortsClassDevice& d : devices) {
    if (!isComPort(d.name) || std::any_of(ports.begin(), ports.end(), sameName(d.name))) continue;
    ports.push_back({d.name, d.friendlyName, d.service, ""});
  }
  std::sort(ports.begin(), ports.end(), [](const ComPort& a, const ComPort& b) {
    return deviceNameOrder(lowerCase(a.name), lowerCase(b.name));
  });
  return ports;
}

std::string comPortLines(const std::vector<ComPort>& ports) {
  std::vector<std::vector<std::string>> rows;
  for (const ComPort& p : ports) {
    // What the system says of a device may come from the device itself: a control code in it
    // would act on the console.
    rows.push_back({shownText(p.name), shownText(p.friendlyName), shownText(p.service),
                    shownText(p.kernelDevice)});
  }
  return deviceTableLines(rows);
}

std::string listComPorts() {
  return comPortLines(comPortsOf(readSerialComm(), readPortsClass()));
}

}  // namespace rs422
