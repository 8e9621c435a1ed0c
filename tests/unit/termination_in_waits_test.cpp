// A termination signal ends every wait of the platform layer within 0.1 s. Each case runs in
// a child process of its own, because the noted signal stays noted for the process's life.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/posix/posix_serial_port.hpp"
#include "platform/posix/signal_aware_wait.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal_signals.hpp"
#include "platform/termination.hpp"
#include "support/pseudo_terminal.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using testing::PseudoTerminal;

// Exit codes of the child.
constexpr int kReturned = 0;            // the wait came back without a termination
constexpr int kTerminatedBase = 100;    // + the signal of the TerminationRequest
constexpr int kOtherException = 3;      // anything else was thrown
constexpr int kPreconditionFailed = 4;  // the wait could not be set up
constexpr int kSleptOut = 5;            // a wait that must not throw ran its whole time

struct Outcome {
  int exitCode = -1;
  SteadyClock::duration afterSignal{};
};

// Runs `setUp` and then `wait` in a child with the program's signal handling installed, and
// sends `signal` (none when 0) once the child is some 50 ms into the wait. The child tells
// when its wait ended on the monotonic clock, which both processes share.
Outcome signalInWait(int signal, const std::function<bool()>& setUp,
                     const std::function<void()>& wait) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    termios modes{};
    ::tcgetattr(STDIN_FILENO, &modes);  // what a crash would restore; zeros without a terminal
    installTerminalSignals(modes);
    const bool prepared = setUp();
    const char mark = prepared ? 'y' : 'n';
    (void)!::write(pipeEnds[1], &mark, 1);
    if (!prepared) ::_exit(kPreconditionFailed);
    int code = kReturned;
    try {
      wait();
    } catch (const TerminationRequest& request) {
      code = kTerminatedBase + request.signal;
    } catch (...) {
      code = kOtherException;
    }
    const SteadyClock::rep ended = SteadyClock::now().time_since_epoch().count();
    (void)!::write(pipeEnds[1], &ended, sizeof ended);
    ::_exit(code);
  }
  ::close(pipeEnds[1]);
  char mark = 'n';
  (void)!::read(pipeEnds[0], &mark, 1);
  if (mark == 'y' && signal != 0) std::this_thread::sleep_for(50ms);
  const SteadyClock::time_point sent = SteadyClock::now();
  if (signal != 0) ::kill(child, signal);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  SteadyClock::rep ended = 0;
  const bool told = ::read(pipeEnds[0], &ended, sizeof ended) == sizeof ended;
  ::close(pipeEnds[0]);
  Outcome outcome;
  outcome.afterSignal = told ? SteadyClock::time_point(SteadyClock::duration(ended)) - sent
                             : SteadyClock::now() - sent;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return outcome;
}

bool always() {
  return true;
}

class TerminationInWaits : public ::testing::Test {
 protected:
  PseudoTerminal terminal;
  PosixSerialPort port{[this](int) { return terminal.slavePath(); }};

  // Fills the device's output until it takes no more: nobody reads the master.
  bool stallOutput() {
    const std::string block(4096, 'x');
    while (::write(port.pollDescriptor(), block.data(), block.size()) > 0) {
    }
    return errno == EAGAIN;
  }
};

TEST_F(TerminationInWaits, EveryWaitEndsWithinATenthOfASecondOfTheSignal) {
  struct Case {
    const char* wait;
    int signal;
    std::function<bool()> setUp;
    std::function<void()> wait_;
  };
  SystemClock clock;
  const Case cases[] = {
      {"the wait for a reply's first byte", SIGTERM,
       [&] {
         port.openPort("COM1:9600,N,8,1,RS,LF");
         return true;
       },
       [&] { port.waitForData(5.0); }},
      {"the wait for the rest of a read", SIGHUP,
       [&] {
         port.openPort("COM1:9600,N,8,1,RS,LF");
         terminal.write("a");
         port.waitForData(1.0);
         return port.bytesWaiting() == 1;
       },
       [&] { port.readBytes(10); }},
      {"the wait for output to drain while sending", SIGINT,
       [&] {
         port.openPort("COM1:1200,N,8,1,RS,LF");
         return stallOutput();
       },
       [&] { port.sendText(std::string(4096, 'y')); }},
      {"the clock's sleep in the settling wait", SIGTERM, always, [&] { clock.sleepFor(5.0); }},
      {"a polled line such as data set ready", SIGHUP, always,
       [] { pollUntil([] { return false; }, 2ms, SteadyClock::now() + 10s); }},
  };
  for (const Case& c : cases) {
    const Outcome outcome = signalInWait(c.signal, c.setUp, c.wait_);
    EXPECT_EQ(outcome.exitCode, kTerminatedBase + c.signal) << c.wait;
    EXPECT_LT(outcome.afterSignal, 100ms) << c.wait;
  }
}

TEST_F(TerminationInWaits, ASignalBeforeTheWaitEndsItAtOnce) {
  // Noted before the sleep begins: the check that precedes every sleep sees it.
  const Outcome outcome = signalInWait(
      0,
      [&] {
        port.openPort("COM1:9600,N,8,1,RS,LF");
        ::raise(SIGTERM);
        return true;
      },
      [&] { port.waitForData(5.0); });
  EXPECT_EQ(outcome.exitCode, kTerminatedBase + SIGTERM);
  EXPECT_LT(outcome.afterSignal, 100ms);
}

TEST_F(TerminationInWaits, TheDrainAtCloseGivesUpWithoutThrowing) {
  // The drain of output at close sleeps so: the program closes the port on its way out, so it
  // must end without a throw. (A pseudo-terminal keeps no output to drain; a UART does.)
  const Outcome outcome = signalInWait(SIGTERM, always, [] {
    if (sleepUnlessTerminated(SteadyClock::now() + 10s)) ::_exit(kSleptOut);
  });
  EXPECT_EQ(outcome.exitCode, kReturned);
  EXPECT_LT(outcome.afterSignal, 100ms);
}

TEST_F(TerminationInWaits, OtherWakingSignalsLeaveAWaitItsLength) {
  // SIGWINCH wakes the sleep too; the wait looks at the flag and sleeps on.
  const SteadyClock::time_point start = SteadyClock::now();
  const Outcome outcome =
      signalInWait(SIGWINCH, always, [] { sleepUntil(SteadyClock::now() + 300ms); });
  EXPECT_EQ(outcome.exitCode, kReturned);
  EXPECT_GE(SteadyClock::now() - start, 300ms);
}

}  // namespace
}  // namespace rs422
