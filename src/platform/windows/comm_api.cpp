// SPDX-License-Identifier: MIT
#include "platform/windows/comm_api.hpp"

namespace rs422 {

// Passes each call of the serial port straight to Win32 and keeps no state of its own. Handles
// belong to the caller, who must read GetLastError before making another call. A transfer begun by
// readFile or writeFile is followed through getOverlappedResult and cancelIoEx with the same
// OVERLAPPED.
HANDLE SystemCommApi::createFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

BOOL SystemCommApi::getCommState(HANDLE device, DCB& settings) {
  return GetCommState(device, &settings);
}

BOOL SystemCommApi::setCommState(HANDLE device, DCB& settings) {
  return SetCommState(device, &settings);
}

BOOL SystemCommApi::setupComm(HANDLE device, DWORD inQueue, DWORD outQueue) {
  return SetupComm(device, inQueue, outQueue);
}

BOOL SystemCommApi::setCommTimeouts(HANDLE device, COMMTIMEOUTS& timeouts) {
  return SetCommTimeouts(device, &timeouts);
}

BOOL SystemCommApi::purgeComm(HANDLE device, DWORD flags) {
  return PurgeComm(device, flags);
}

BOOL SystemCommApi::clearCommError(HANDLE device, DWORD& errors, COMSTAT& status) {
  return ClearCommError(device, &errors, &status);
}

BOOL SystemCommApi::getCommModemStatus(HANDLE device, DWORD& lines) {
  return GetCommModemStatus(device, &lines);
}

BOOL SystemCommApi::escapeCommFunction(HANDLE device, DWORD function) {
  return EscapeCommFunction(device, function);
}

BOOL SystemCommApi::readFile(HANDLE device, void* buffer, DWORD size, OVERLAPPED& overlapped) {
  // FALSE with ERROR_IO_PENDING means the read has started, so the buffer and the OVERLAPPED must
  // outlive it.
  return ReadFile(device, buffer, size, nullptr, &overlapped);
}

BOOL SystemCommApi::writeFile(HANDLE device, const void* bytes, DWORD size,
                              OVERLAPPED& overlapped) {
  return WriteFile(device, bytes, size, nullptr, &overlapped);
}

BOOL SystemCommApi::getOverlappedResult(HANDLE device, OVERLAPPED& overlapped, DWORD& transferred) {
  // A transfer still under way gives FALSE with ERROR_IO_INCOMPLETE, which is no failure of the
  // transfer.
  return GetOverlappedResult(device, &overlapped, &transferred, FALSE);
}

BOOL SystemCommApi::cancelIoEx(HANDLE device, OVERLAPPED& overlapped) {
  // This only asks for the end: the OVERLAPPED and its buffer stay in use until the transfer has
  // completed.
  return CancelIoEx(device, &overlapped);
}

BOOL SystemCommApi::closeHandle(HANDLE device) {
  return CloseHandle(device);
}

HANDLE SystemCommApi::createMutex(const std::wstring& name) {
  // A failure here is a null handle, not INVALID_HANDLE_VALUE as with createFile.
  return CreateMutexW(nullptr, FALSE, name.c_str());
}

BOOL SystemCommApi::closeMutex(HANDLE mutex) {
  return CloseHandle(mutex);
}

}  // namespace rs422
