// SPDX-License-Identifier: MIT
// The process's termination flag: SIGTERM, SIGHUP or SIGINT, noted by its handler for every
// wait of the form's run to see and to end on.
//
//   kTerminationSignals      - the signals that ask the program to end
//   noteTerminationSignal          - their handler: notes the signal, nothing more
//   pendingTerminationSignal - the termination signal noted, or 0
//   wakingSignals            - the signals a sleep must wake for (the termination ones and
//                              SIGWINCH), to be blocked while checking before the sleep
#pragma once

#include <signal.h>

#include <array>

namespace rs422 {

inline constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGHUP, SIGINT};

void noteTerminationSignal(int signal);
int pendingTerminationSignal();
sigset_t wakingSignals();

}  // namespace rs422
