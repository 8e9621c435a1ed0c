// SPDX-License-Identifier: MIT
// A scripted communications driver for the Windows serial port: a device that holds what
// the test sends it, fails where the test says, and completes overlapped transfers through
// their events as the system does.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/comm_api.hpp"

namespace rs422::testing {

class FakeComm final : public CommApi {
 public:
  // Script.
  std::map<std::wstring, DWORD> openErrors;  // a path that fails to open, with the error
  DWORD getStateError = 0;                   // GetCommState fails: no communications device
  DWORD setStateError = 0;                   // SetCommState fails
  DWORD modemError = 0;                      // GetCommModemStatus fails
  bool writesStall = false;                  // a write never completes (output held back)
  DWORD outQueue = 0;                        // bytes the driver says it still has to send
  // A read of bytes the driver holds ends a moment later on another thread, as Wine's does.
  bool heldReadsEndLater = false;
  // A read waiting on the device ends only when it has its count or the burst of bytes ends
  // (endBurst), as an interval time-out does that the bytes' spacing never exceeds: Wine's
  // 1 ms interval read of a reply paced at 9600 baud ends with the reply's last byte.
  bool readsEndAfterBurst = false;
  // A controller behind the port: its answer to the bytes of each write arrives at once.
  std::function<std::string(const std::string& written)> answer;
  // The device is pulled out at this write (the first is 1), which goes unanswered, and its
  // path opens to nothing (ERROR_FILE_NOT_FOUND) for `absentFor`; 0 for never.
  int vanishAtWrite = 0;
  std::chrono::milliseconds absentFor{0};

  ~FakeComm() override;

  // The device's side.
  void deliver(const std::string& bytes);  // bytes that arrive; completes a waiting read
  void endBurst();                         // the interval time-out after the last byte
  void raiseErrors(DWORD errors);          // CE_ flags for the next ClearCommError
  void goAway();                           // the device is pulled out
  void setModemLines(DWORD lines);         // MS_DSR_ON and the others

  // Record.
  std::vector<std::wstring> opened;
  std::vector<DCB> statesSet;
  std::vector<DWORD> escapes;
  std::optional<COMMTIMEOUTS> timeouts;
  std::string written;
  int closes = 0;
  int purges = 0;
  // The named mutexes with their open handles, shared by every port on this fake as the
  // system shares them between programs; a name here with no count is another user's.
  std::map<std::wstring, int> mutexes;
  std::vector<std::wstring> mutexesAsked;
  bool readWaiting() const;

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

  static inline const DCB kStartState = [] {
    DCB state{};
    state.DCBlength = sizeof state;
    state.BaudRate = CBR_19200;
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    state.fDtrControl = DTR_CONTROL_ENABLE;
    state.fRtsControl = RTS_CONTROL_HANDSHAKE;
    state.fOutxCtsFlow = TRUE;
    state.fOutX = TRUE;
    state.fInX = TRUE;
    return state;
  }();

 private:
  struct WaitingRead {
    OVERLAPPED* overlapped;
    char* buffer;
    DWORD size;
  };
  BOOL fail(DWORD error) const;
  void complete(OVERLAPPED& overlapped, DWORD transferred, DWORD error);
  void completeWaitingRead(DWORD error);

  mutable std::mutex mutex_;
  HANDLE handle_ = reinterpret_cast<HANDLE>(0x5eed);
  bool open_ = false;
  bool gone_ = false;
  DCB state_ = kStartState;
  DWORD modemLines_ = MS_DSR_ON | MS_CTS_ON;
  std::string held_;  // arrived, not yet read
  DWORD errors_ = 0;
  std::optional<WaitingRead> waitingRead_;
  OVERLAPPED* waitingWrite_ = nullptr;
  std::vector<std::thread> completions_;
  int writes_ = 0;
  std::optional<std::chrono::steady_clock::time_point> backAt_;
  std::map<HANDLE, std::wstring> mutexHandles_;
  std::uintptr_t nextMutex_ = 0x1000;
};

}  // namespace rs422::testing
