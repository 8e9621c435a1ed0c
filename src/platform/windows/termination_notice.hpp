// SPDX-License-Identifier: MIT
// The process's termination note on Windows: a console control event that asks the program
// to end, noted by its handler for every wait to see and to end on, as a termination signal
// is on POSIX. The form's handler notes the first event; a batch run's notes the second.
//
//   noteTermination     - notes `signal` unless one was noted first, and wakes every wait
//   pendingTermination  - the signal noted (SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break,
//                         SIGTERM for the others), or 0
//   terminationEvent    - set once a termination is noted, for a wait to end on
//   throwIfTerminationNoted - throws TerminationRequest when a termination is noted
#pragma once

#include <windows.h>

namespace rs422 {

void noteTermination(int signal);
int pendingTermination();
HANDLE terminationEvent();
void throwIfTerminationNoted();

}  // namespace rs422
