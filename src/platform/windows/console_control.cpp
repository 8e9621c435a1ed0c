// SPDX-License-Identifier: MIT
#include "platform/windows/console_control.hpp"

#include <atomic>

#include "platform/windows/control_events.hpp"
#include "platform/windows/termination_notice.hpp"

namespace rs422 {
namespace {

// The control handler runs on a thread of its own, the crash filter on the crashing one:
// they can reach nothing else.
HANDLE restoredEvent = nullptr;  // set when the program has put the console back
ConsoleRestore saved{};
std::atomic<bool> installed{false};

void restoreInEmergency() {
  SetConsoleActiveScreenBuffer(saved.screen);
  SetConsoleMode(saved.input, saved.inputMode);
}

BOOL WINAPI noteControlEvent(DWORD event) {
  noteTermination(signalOfControlEvent(event));
  const bool ending =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  // The system ends the program when this returns from these events.
  if (ending && WaitForSingleObject(restoredEvent, kCloseWaitMilliseconds) != WAIT_OBJECT_0) {
    restoreInEmergency();
  }
  return TRUE;
}

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS*) {
  if (installed) restoreInEmergency();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installConsoleControl(const ConsoleRestore& restore) {
  saved = restore;
  terminationEvent();  // made here, not first on the handler's thread
  if (restoredEvent == nullptr) restoredEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(restoredEvent);
  installed = true;
  SetConsoleCtrlHandler(noteControlEvent, TRUE);
  SetUnhandledExceptionFilter(restoreOnCrash);
}

void uninstallConsoleControl() {
  if (!installed) return;
  installed = false;
  SetUnhandledExceptionFilter(nullptr);
  SetConsoleCtrlHandler(noteControlEvent, FALSE);
  consoleRestored();
}

void consoleRestored() {
  if (restoredEvent != nullptr) SetEvent(restoredEvent);
}

}  // namespace rs422
