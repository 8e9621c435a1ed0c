// SPDX-License-Identifier: MIT
// The terminal's signal handling.
//
//   TerminalUndo              - what a crash puts back: the shell's modes, the bytes that end
//                               the full screen, and the flags of a descriptor set non-blocking
//   installTerminalSignals    - SIGTERM, SIGHUP, SIGINT only note the signal in the
//                               termination flag (platform/posix/termination_signal); SIGWINCH,
//                               SIGCONT and SIGTSTP note a resize, a continue and a stop to
//                               make; SIGSEGV, SIGABRT, SIGBUS, SIGFPE restore the terminal from
//                               the undo and the screen, then take their default action
//                               (given only the shell's modes: those, on standard output)
//   restoreSignals            - puts back the dispositions found at install
//   terminalWakingSignals     - those, SIGCONT and SIGTSTP: the terminal's own waits also wake
//                               to take the terminal back or to give it up
//   takeResize, takeContinue, takeStopRequest - whether that was noted since last asked
//   stopAsAsked               - stops the process as SIGTSTP does by default; returns once it
//                               is continued
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <string_view>

#include "platform/posix/termination_signal.hpp"

namespace rs422 {

struct TerminalUndo {
  int input = -1;  // the keyboard's descriptor and its modes before
  termios inputModes{};
  int output = -1;  // a descriptor that takes the bytes without blocking
  std::string_view bytes;
  int flagsDescriptor = -1;  // a shared descriptor set non-blocking, and its flags before
  int flags = 0;
};

struct SignalDispositions {
  std::array<struct sigaction, 10> previous{};
};

SignalDispositions installTerminalSignals(const TerminalUndo& undo);
SignalDispositions installTerminalSignals(const termios& shellModes);
void restoreSignals(const SignalDispositions& dispositions);
sigset_t terminalWakingSignals();
bool takeResize();
bool takeContinue();
bool takeStopRequest();
void stopAsAsked();

}  // namespace rs422
