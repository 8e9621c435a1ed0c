// SPDX-License-Identifier: MIT
#include "platform/posix/batch_signals.hpp"

#include <signal.h>

#include <array>
#include <csignal>
#include <cstddef>

#include "platform/posix/termination_signal.hpp"

namespace rs422 {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handler reaches: the noted signal, and which signals it took over.
volatile std::sig_atomic_t stopSignal = 0;
std::array<volatile std::sig_atomic_t, kStopSignals.size()> handled{};

// Async-signal-safe calls only: sigaction. The first signal asks for the end after the
// exchange in flight; the second ends every wait at once (the run unwinds and still writes
// its reports), and gives the signals back their defaults, so that a third one kills.
void noteStop(int signal) {
  if (stopSignal == 0) {
    stopSignal = signal;
    return;
  }
  noteTerminationSignal(signal);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (handled[i] != 0) sigaction(kStopSignals[i], &byDefault, nullptr);
  }
}

}  // namespace

void installBatchSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction before {};
    sigaction(kStopSignals[i], nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteStop;
    action.sa_flags = SA_RESTART;  // the exchange in flight goes on as if nothing came
    sigemptyset(&action.sa_mask);
    for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
    handled[i] = 1;
    sigaction(kStopSignals[i], &action, nullptr);
  }
}

int batchStopSignal() {
  return stopSignal;
}

}  // namespace rs422
