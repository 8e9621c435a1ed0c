// SPDX-License-Identifier: MIT
// The console's control events in a batch run, which has no form and leaves the console's
// screen as it is (the form's own handling is console_control). The first Ctrl+C, Ctrl+Break
// or closing of the window is only noted, and the run ends after the exchange in flight; a
// second Ctrl+C or Ctrl+Break ends every wait at once, as the form's termination does, so
// that the run unwinds and still writes its reports and the log's end, with 128 + its signal
// as the exit status. Should the run not have written them within a few seconds, the
// program is ended with that status all the same. A closing window (or a logoff or shutdown) ends
// the program as soon as its handler returns, so the handler waits, a few seconds at most, until
// the run has written its summary and its reports. A process started with Ctrl+C ignored is never
// sent it.
//
//   controlActionFor     - what an event does when `notedBefore` (a signal, or 0) came first
//   installBatchSignals  - installs the handler
//   batchStopSignal      - the signal noted (SIGINT, SIGBREAK, SIGTERM for the others), or 0
//   batchStopEvent       - set when the first stop is noted, for the port's wait for bytes
//                          to end on (it wakes one wait)
//   batchSignalsEnded    - the run has written everything: a closing window need not wait
#pragma once

#include <windows.h>

namespace rs422 {

struct ControlAction {
  bool handled = false;     // the event is the batch run's; others go to the next handler
  int noteSignal = 0;       // the stop to note, or 0
  int endNowWith = 0;       // the exit status of a run stopped at once, or 0
  bool waitForEnd = false;  // the system ends the program when the handler returns
};

ControlAction controlActionFor(DWORD event, int notedBefore);
void installBatchSignals();
int batchStopSignal();
HANDLE batchStopEvent();
void batchSignalsEnded();

}  // namespace rs422
