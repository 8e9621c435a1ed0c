// The terminal's signal handling.
//
//   installTerminalSignals    - SIGTERM, SIGHUP, SIGINT only note the signal; SIGSEGV,
//                               SIGABRT, SIGBUS, SIGFPE restore the terminal modes saved at
//                               start and the screen, then take their default action
//   restoreSignals            - puts back the dispositions found at install
//   pendingTerminationSignal  - the termination signal noted, or 0
//   wakingSignals             - the signals a sleep must wake for (the termination ones and
//                               SIGWINCH), to be blocked while checking before the sleep
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>

namespace rs422 {

struct SignalDispositions {
  std::array<struct sigaction, 7> previous{};
};

SignalDispositions installTerminalSignals(const termios& shellModes);
void restoreSignals(const SignalDispositions& dispositions);
int pendingTerminationSignal();
sigset_t wakingSignals();

}  // namespace rs422
