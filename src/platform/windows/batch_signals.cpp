// SPDX-License-Identifier: MIT
#include "platform/windows/batch_signals.hpp"

#include <atomic>

#include "platform/windows/control_events.hpp"
#include "platform/windows/termination_notice.hpp"

namespace rs422 {
namespace {

constexpr int kSignalStatusBase = 128;
// How long a second Ctrl+C gives the run to unwind and write its record before the program
// is ended all the same: the port's close and the reports need far less.
constexpr DWORD kStopWaitMilliseconds = 5000;

// The handler runs on a thread of its own, made by the system for each event.
std::atomic<int> noted{0};
HANDLE endedEvent = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
  int before = noted;
  ControlAction action = controlActionFor(event, before);
  // Another event may have been noted in between: this one then comes second.
  if (action.noteSignal != 0 && !noted.compare_exchange_strong(before, action.noteSignal)) {
    action = controlActionFor(event, before);
  }
  // Set after the note, so that a wait it wakes finds the stop when it looks again.
  if (action.noteSignal != 0) SetEvent(batchStopEvent());
  if (action.endNowWith != 0) {
    noteTermination(signalOfControlEvent(event));
    if (endedEvent == nullptr ||
        WaitForSingleObject(endedEvent, kStopWaitMilliseconds) != WAIT_OBJECT_0) {
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(action.endNowWith));
    }
  }
  if (action.waitForEnd && endedEvent != nullptr) {
    WaitForSingleObject(endedEvent, kCloseWaitMilliseconds);
  }
  return action.handled ? TRUE : FALSE;
}

}  // namespace

ControlAction controlActionFor(DWORD event, int notedBefore) {
  ControlAction action;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      action.handled = true;
      if (notedBefore == 0) {
        action.noteSignal = signalOfControlEvent(event);
      } else {
        action.endNowWith = kSignalStatusBase + signalOfControlEvent(event);
      }
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      action.handled = true;
      if (notedBefore == 0) action.noteSignal = signalOfControlEvent(event);
      action.waitForEnd = true;
      break;
    default:
      break;
  }
  return action;
}

// Made on first use, which may be on the handler's thread: a local static is made once.
// Auto-reset, so that a stop ends one wait, as a caught signal does on POSIX, and the waits
// after it last their time.
HANDLE batchStopEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

void installBatchSignals() {
  if (endedEvent == nullptr) endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  batchStopEvent();
  terminationEvent();  // made here, not first on the handler's thread
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

int batchStopSignal() {
  return noted;
}

void batchSignalsEnded() {
  if (endedEvent != nullptr) SetEvent(endedEvent);
}

}  // namespace rs422
