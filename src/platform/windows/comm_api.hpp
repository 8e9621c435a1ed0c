// SPDX-License-Identifier: MIT
// The Win32 calls that the serial port makes on its device, behind one interface so that a
// test can put a scripted driver where the system's is. Each is the Win32 function of its
// name on an overlapped handle: a failure returns FALSE (createFile INVALID_HANDLE_VALUE) and
// leaves its code for GetLastError, as the system does.
//
//   createFile           - opens a device for reading and writing, unshared, overlapped
//   getOverlappedResult  - the outcome of an overlapped transfer, without waiting for it
//   createMutex          - opens the named mutex, made if none is (ERROR_ALREADY_EXISTS when
//                          it was), not taken: only its existence is the mark
//   closeMutex           - CloseHandle on it
#pragma once

#include <windows.h>

#include <string>

namespace rs422 {

class CommApi {
 public:
  virtual ~CommApi() = default;
  virtual HANDLE createFile(const std::wstring& path) = 0;
  virtual BOOL getCommState(HANDLE device, DCB& settings) = 0;
  virtual BOOL setCommState(HANDLE device, DCB& settings) = 0;
  virtual BOOL setupComm(HANDLE device, DWORD inQueue, DWORD outQueue) = 0;
  virtual BOOL setCommTimeouts(HANDLE device, COMMTIMEOUTS& timeouts) = 0;
  virtual BOOL purgeComm(HANDLE device, DWORD flags) = 0;
  virtual BOOL clearCommError(HANDLE device, DWORD& errors, COMSTAT& status) = 0;
  virtual BOOL getCommModemStatus(HANDLE device, DWORD& lines) = 0;
  virtual BOOL escapeCommFunction(HANDLE device, DWORD function) = 0;
  virtual BOOL readFile(HANDLE device, void* buffer, DWORD size, OVERLAPPED& overlapped) = 0;
  virtual BOOL writeFile(HANDLE device, const void* bytes, DWORD size, OVERLAPPED& overlapped) = 0;
  virtual BOOL getOverlappedResult(HANDLE device, OVERLAPPED& overlapped, DWORD& transferred) = 0;
  virtual BOOL cancelIoEx(HANDLE device, OVERLAPPED& overlapped) = 0;
  virtual BOOL closeHandle(HANDLE device) = 0;
  virtual HANDLE createMutex(const std::wstring& name) = 0;
  virtual BOOL closeMutex(HANDLE mutex) = 0;
};

// The system's own calls.
class SystemCommApi final : public CommApi {
 public:
  HANDLE createFile(const std::wstring& path) override;
  BOOL getCommState(HANDLE device, DCB& settings) override;
  BOOL setCommState(HANDLE device, DCB& settings) override;
  BOOL setupComm(HANDLE device, DWORD inQueue, DWORD outQueue) override;
  BOOL setCommTimeouts(HANDLE device, COMMTIMEOUTS& timeouts) override;
  BOOL purgeComm(HANDLE device, DWORD flags) override;
  BOOL clearCommError(HANDLE device, DWORD& errors, COMSTAT& status) override;
  BOOL getCommModemStatus(HANDLE device, DWORD& lines) override;
  BOOL escapeCommFunction(HANDLE device, DWORD function) override;
  BOOL readFile(HANDLE device, void* buffer, DWORD size, OVERLAPPED& overlapped) override;
  BOOL writeFile(HANDLE device, const void* bytes, DWORD size, OVERLAPPED& overlapped) override;
  BOOL getOverlappedResult(HANDLE device, OVERLAPPED& overlapped, DWORD& transferred) override;
  BOOL cancelIoEx(HANDLE device, OVERLAPPED& overlapped) override;
  BOOL closeHandle(HANDLE device) override;
  HANDLE createMutex(const std::wstring& name) override;
  BOOL closeMutex(HANDLE mutex) override;
};

}  // namespace rs422
