#include "platform/posix/terminal_signals.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace rs422 {
namespace {

constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 4> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
static_assert(kTerminationSignals.size() + kFatalSignals.size() ==
              std::tuple_size_v<decltype(SignalDispositions::previous)>);

// Signal handlers can reach nothing else: the noted signal, and the modes to restore on a
// crash.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t haveShellModes = 0;
termios savedShellModes{};

void noteTermination(int signal) {
  terminationSignal = signal;
}

// Async-signal-safe calls only: tcsetattr, write, sigaction, raise.
void restoreTerminalAndDie(int signal) {
  if (haveShellModes) tcsetattr(STDOUT_FILENO, TCSANOW, &savedShellModes);
  // Normal colours, cursor shown, back from the alternate screen.
  static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  const char* next = kReset;
  std::size_t left = sizeof kReset - 1;
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, next, left);
    if (written > 0) {
      next += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      break;
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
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

}  // namespace

SignalDispositions installTerminalSignals(const termios& shellModes) {
  savedShellModes = shellModes;
  haveShellModes = 1;
  SignalDispositions dispositions;
  std::size_t slot = 0;
  for (int signal : kTerminationSignals) {
    install(signal, noteTermination, 0, dispositions.previous[slot++]);
  }
  for (int signal : kFatalSignals) {
    install(signal, restoreTerminalAndDie, SA_RESETHAND | SA_NODEFER,
            dispositions.previous[slot++]);
  }
  return dispositions;
}

void restoreSignals(const SignalDispositions& dispositions) {
  std::size_t slot = 0;
  for (int signal : kTerminationSignals) sigaction(signal, &dispositions.previous[slot++], nullptr);
  for (int signal : kFatalSignals) sigaction(signal, &dispositions.previous[slot++], nullptr);
  haveShellModes = 0;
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
