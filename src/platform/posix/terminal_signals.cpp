// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace rs422 {
namespace {

// Handlers for ordinary signals only set a flag, which the program collects later through the take
// functions; those for crashes put the terminal back themselves and then let the signal kill the
// process. Installing stores the undo data in static memory before any handler can run, and
// returns the previous dispositions, which restoreSignals needs to put them back. Both walk the
// three signal lists in the same order, since a disposition is known only by its slot.
constexpr std::array<int, 3> kTerminalSignals = {SIGWINCH, SIGCONT, SIGTSTP};
constexpr std::array<int, 4> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
static_assert(kTerminationSignals.size() + kTerminalSignals.size() + kFatalSignals.size() ==
              std::tuple_size_v<decltype(SignalDispositions::previous)>);

// Signal handlers can reach nothing else: the noted signals, and what a crash restores. The
// termination signal is noted in the process's termination flag.
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t haveUndo = 0;
TerminalUndo savedUndo{};
std::array<char, 256> undoBytes{};

void noteTerminalSignal(int signal) {
  if (signal == SIGWINCH) resized = 1;
  if (signal == SIGCONT) continued = 1;
  if (signal == SIGTSTP) stopRequested = 1;
}

// Async-signal-safe calls only: tcsetattr, write, fcntl, sigaction, raise. The output does not
// block, so a terminal that takes nothing cannot hold the crash up.
void restoreTerminalAndDie(int signal) {
  if (haveUndo) {
    tcsetattr(savedUndo.input, TCSANOW, &savedUndo.inputModes);
    const char* next = undoBytes.data();
    std::size_t left = savedUndo.bytes.size();
    while (left > 0) {
      // An interrupted write is tried again; any other error, such as EAGAIN from a full terminal,
      // gives up the remaining bytes but still restores the descriptor flags below.
      const ssize_t written = write(savedUndo.output, next, left);
      if (written > 0) {
        next += written;
        left -= static_cast<std::size_t>(written);
      } else if (written < 0 && errno != EINTR) {
        break;
      }
    }
    // The flags go back last, so that the writes above are done before the output may block again.
    if (savedUndo.flagsDescriptor >= 0) fcntl(savedUndo.flagsDescriptor, F_SETFL, savedUndo.flags);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // With the default action back, raising the signal again ends the process by that same signal,
  // so its parent sees the real cause.
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void install(int signal, void (*handler)(int), int flags, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;  // no SA_RESTART: a sleep must end on the signal
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, &previous);
}

// Signals that came several times since the last call count as one.
bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

SignalDispositions installTerminalSignals(const TerminalUndo& undo) {
  savedUndo = undo;
  const std::size_t length = std::min(undo.bytes.size(), undoBytes.size());
  std::copy_n(undo.bytes.begin(), length, undoBytes.begin());
  // The view must point at the static copy, as the caller's bytes may be gone by the time of a
  // crash. Bytes beyond the 256 that fit are cut: of 300, the first 256 are kept.
  savedUndo.bytes = std::string_view(undoBytes.data(), length);
  haveUndo = 1;
  resized = 0;
  continued = 0;
  stopRequested = 0;
  SignalDispositions dispositions;
  std::size_t slot = 0;
  for (int signal : kTerminationSignals) {
    install(signal, noteTerminationSignal, 0, dispositions.previous[slot++]);
  }
  for (int signal : kTerminalSignals) {
    install(signal, noteTerminalSignal, 0, dispositions.previous[slot++]);
  }
  for (int signal : kFatalSignals) {
    // SA_NODEFER leaves the signal unblocked inside its handler, so the raise there takes effect
    // at once.
    install(signal, restoreTerminalAndDie, SA_RESETHAND | SA_NODEFER,
            dispositions.previous[slot++]);
  }
  return dispositions;
}

SignalDispositions installTerminalSignals(const termios& shellModes) {
  TerminalUndo undo;
  undo.input = STDOUT_FILENO;
  undo.inputModes = shellModes;
  return installTerminalSignals(undo);
}

void restoreSignals(const SignalDispositions& dispositions) {
  std::size_t slot = 0;
  for (int signal : kTerminationSignals) sigaction(signal, &dispositions.previous[slot++], nullptr);
  for (int signal : kTerminalSignals) sigaction(signal, &dispositions.previous[slot++], nullptr);
  for (int signal : kFatalSignals) sigaction(signal, &dispositions.previous[slot++], nullptr);
  // Cleared only after the old handlers are back, so a crash halfway through still restores the
  // terminal.
  haveUndo = 0;
}

sigset_t terminalWakingSignals() {
  sigset_t set = wakingSignals();
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGTSTP);
  return set;
}

bool takeResize() {
  return take(resized);
}

bool takeContinue() {
  return take(continued);
}

bool takeStopRequest() {
  return take(stopRequested);
}

void stopAsAsked() {
  struct sigaction byDefault {};
  struct sigaction handler {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, &handler);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t before;
  // A blocked SIGTSTP would stay pending instead of stopping the process. The default action is
  // set before this, so one already pending stops it too rather than being noted again.
  pthread_sigmask(SIG_UNBLOCK, &stop, &before);
  raise(SIGTSTP);  // the process stops here until it is continued
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace rs422
