// SPDX-License-Identifier: MIT
// What the console's control events mean to both of their handlers, the form's and the batch
// run's.
//
//   kCloseWaitMilliseconds  - how long a handler of a closing window waits for the program
//   signalOfControlEvent    - the signal that stands for an event in the exit status (128 + it)
//                             and in the log, as on POSIX: SIGINT for Ctrl+C, SIGBREAK for
//                             Ctrl+Break, SIGTERM for closing the window, logging off and
//                             shutting down
#pragma once

#include <windows.h>

#include <csignal>

namespace rs422 {

// A closing window ends its programs about five seconds after it asked them to end: the
// handler of that event gives the program this long to finish.
inline constexpr DWORD kCloseWaitMilliseconds = 4000;

inline int signalOfControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    default:
      return SIGTERM;
  }
}

}  // namespace rs422
