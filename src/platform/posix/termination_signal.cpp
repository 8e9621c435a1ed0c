// SPDX-License-Identifier: MIT
#include "platform/posix/termination_signal.hpp"

#include <csignal>

namespace rs422 {
namespace {

// A signal handler can reach nothing else.
volatile std::sig_atomic_t terminationSignal = 0;

}  // namespace

void noteTerminationSignal(int signal) {
  terminationSignal = signal;
}

int pendingTerminationSignal() {
  return terminationSignal;
}

sigset_t wakingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kTerminationSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace rs422
