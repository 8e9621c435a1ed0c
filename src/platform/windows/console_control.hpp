// SPDX-License-Identifier: MIT
// The console's control events and crashes: the Windows counterparts of the terminal's
// signals.
//
//   installConsoleControl  - Ctrl+C, Ctrl+Break, closing the window, logging off and shutting
//                            down only note a termination and wake the waits; a crash puts
//                            the console back before the system ends the program
//                            (termination_notice holds the note)
//   consoleRestored        - the program has put the console back: a closing window need not
//                            wait for it any longer
//
// A closing window gives its programs a few seconds only; when the program has not put the
// console back by then, the control handler does.
#pragma once

#include <windows.h>

#include "platform/windows/termination_notice.hpp"

namespace rs422 {

// What to put back in an emergency: the screen buffer to show and the input mode.
struct ConsoleRestore {
  HANDLE screen;
  HANDLE input;
  DWORD inputMode;
};

void installConsoleControl(const ConsoleRestore& restore);
void uninstallConsoleControl();
void consoleRestored();

}  // namespace rs422
