// SPDX-License-Identifier: MIT
// The console's control events and crashes: the Windows counterparts of the terminal's
// signals.
//
//   installConsoleControl  - Ctrl+C, Ctrl+Break, closing the window, logging off and shutting
//                            down only note a termination and wake the waits; a crash puts
//                            the console back before the system ends the program
//   pendingTermination     - the signal number of the noted termination (SIGINT for Ctrl+C,
//                            SIGBREAK for Ctrl+Break, SIGTERM for the others), or 0
//   terminationEvent       - set once a termination is noted, for a wait to end on
//   consoleRestored        - the program has put the console back: a closing window need not
//                            wait for it any longer
//
// A closing window gives its programs a few seconds only; when the program has not put the
// console back by then, the control handler does.
#pragma once

#include <windows.h>

namespace rs422 {

// What to put back in an emergency: the screen buffer to show and the input mode.
struct ConsoleRestore {
  HANDLE screen;
  HANDLE input;
  DWORD inputMode;
};

void installConsoleControl(const ConsoleRestore& restore);
void uninstallConsoleControl();
int pendingTermination();
HANDLE terminationEvent();
void consoleRestored();

}  // namespace rs422
