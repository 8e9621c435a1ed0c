// SPDX-License-Identifier: MIT
#include "platform/windows/system_errors.hpp"

#include "platform/windows/cp437_text.hpp"

namespace rs422 {

std::string systemWords(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string words;
  if (length > 0 && message != nullptr) words = cp437TextOf(std::wstring_view(message, length));
  if (message != nullptr) LocalFree(message);
  words.erase(words.find_last_not_of(" \t\r\n.") + 1);
  if (words.empty()) return "system error " + std::to_string(error);
  return words;
}

Failure openFailureFor(DWORD error) {
  switch (error) {
    // A port that another program holds answers "access denied": Windows opens a serial
    // port for one program at a time.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return Failure::portInUse;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return Failure::badPortSettings;
    default:
      return Failure::deviceUnavailable;
  }
}

Failure settingsFailureFor(DWORD error) {
  // A rate or framing that the driver does not support.
  if (error == ERROR_INVALID_PARAMETER) return Failure::badPortSettings;
  return Failure::deviceFault;
}

PlatformFailure systemFailure(Failure failure, const std::string& device, DWORD error) {
  return PlatformFailure(failure, device, systemWords(error));
}

}  // namespace rs422
