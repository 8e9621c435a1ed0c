// SPDX-License-Identifier: MIT
#include "platform/posix/posix_serial_port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/batch_signals.hpp"
#include "platform/posix/signal_aware_wait.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal_signals.hpp"
#include "platform/termination.hpp"
#include "support/serial_port_contract.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr char kStartSettings[] = "COM1:9600,N,8,1,RS,LF";

// A pseudo-terminal pair: the port opens the slave, the test plays the device on the master.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0) throw std::runtime_error("ptsname");
    slavePath_ = name.data();
  }
  ~PseudoTerminal() { closeMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slavePath_; }

  void write(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + written, bytes.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (errno == EAGAIN || errno == EINTR) {
        pollfd descriptor{master_, POLLOUT, 0};
        ::poll(&descriptor, 1, 100);
      } else {
        throw std::runtime_error("write to the pseudo-terminal failed");
      }
    }
  }

  // What the port sent: `count` bytes, or what came within `limit`.
  std::string read(std::size_t count, std::chrono::milliseconds limit = 2000ms) {
    std::string got;
    const auto deadline = SteadyClock::now() + limit;
    while (got.size() < count && SteadyClock::now() < deadline) {
      pollfd descriptor{master_, POLLIN, 0};
      ::poll(&descriptor, 1, 10);
      std::array<char, 4096> buffer{};
      const ssize_t n = ::read(master_, buffer.data(), std::min(buffer.size(), count - got.size()));
      if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
  }

  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

// The contract of every SerialPort, on a pseudo-terminal.
class PseudoTerminalRig {
 public:
  ~PseudoTerminalRig() {
    for (std::thread& device : devices_) device.join();
  }
  SerialPort& port() { return port_; }
  std::string deviceName() const { return terminal_.slavePath(); }
  void sends(const std::string& bytes, double delay = 0.0) {
    if (delay <= 0.0) {
      terminal_.write(bytes);
      return;
    }
    devices_.emplace_back([this, bytes, delay] {
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      terminal_.write(bytes);
    });
  }
  std::string wire(std::size_t count) { return terminal_.read(count); }
  std::string wireRest() { return terminal_.read(1, 50ms); }
  double now() const {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
  }
  // Lets the kernel hand on the last of what was written.
  void settle() { std::this_thread::sleep_for(100ms); }

 private:
  PseudoTerminal terminal_;
  PosixSerialPort port_{[this](int) { return terminal_.slavePath(); }};
  std::vector<std::thread> devices_;
};

class PosixSerialPortTest : public ::testing::Test {
 protected:
  PseudoTerminal terminal;
  int resolvedPort = 0;
  PosixSerialPort port{[this](int portNumber) {
    resolvedPort = portNumber;
    return terminal.slavePath();
  }};

  // Every byte the device sent, as the port's queue shows them, read in one readBytes.
  std::string receiveThroughPort(std::size_t count) {
    const auto deadline = SteadyClock::now() + 2s;
    while (static_cast<std::size_t>(port.bytesWaiting()) < count && SteadyClock::now() < deadline) {
      port.waitForData(0.05);
    }
    return port.readBytes(port.bytesWaiting());
  }
};

std::string everyByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

template <typename Operation>
void expectFailure(Failure expected, Operation operation, const std::string& what) {
  try {
    operation();
    ADD_FAILURE() << what << ": no failure, expected " << static_cast<int>(expected);
  } catch (const PlatformFailure& failure) {
    EXPECT_EQ(failure.failure(), expected) << what << ": " << failure.detail();
  }
}

TEST_F(PosixSerialPortTest, QueuesWhatTheDeviceSendsUnchanged) {
  port.openPort(kStartSettings);
  EXPECT_EQ(resolvedPort, 1);
  EXPECT_FALSE(port.portHasData());
  EXPECT_EQ(port.bytesWaiting(), 0);

  const std::string reply = "^B01 123.4^C\r\n\x03\x04\x11\x13\x1A\x7F\xFF";
  terminal.write(reply);
  EXPECT_EQ(receiveThroughPort(reply.size()), reply);

  terminal.write(everyByteValue());
  EXPECT_EQ(receiveThroughPort(256), everyByteValue());
  EXPECT_FALSE(port.portHasData());
}

TEST_F(PosixSerialPortTest, ReadBytesWaitsBoundedForTheRestOfItsCount) {
  port.openPort(kStartSettings);
  terminal.write("AB");
  std::thread device([&] {
    std::this_thread::sleep_for(100ms);
    terminal.write("CD");
  });
  const std::string got = port.readBytes(4);
  device.join();
  EXPECT_EQ(got, "ABCD");

  terminal.write("E");
  const auto start = SteadyClock::now();
  EXPECT_EQ(port.readBytes(3), "E") << "what came, once the wait is over";
  EXPECT_LT(SteadyClock::now() - start, 10s);
}

TEST_F(PosixSerialPortTest, OpensWithParityOnAPseudoTerminal) {
  // The kernel forces 8 bits without parity on a pseudo-terminal; that is no failure.
  for (const std::string settings : {"COM2:9600,O,7,1,RS,LF", "COM3:1200,E,7,1,RS,LF"}) {
    port.openPort(settings);
    EXPECT_TRUE(port.isOpen()) << settings;
    port.sendText("X\r");
    EXPECT_EQ(terminal.read(3), "X\r\n") << settings;
    terminal.write("ok");
    EXPECT_EQ(receiveThroughPort(2), "ok") << settings;
    port.closePort();
  }
}

TEST_F(PosixSerialPortTest, RunsTheDeviceRawWhileOpenAndRestoresItAfter) {
  const int observer = ::open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(observer, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(observer, &before), 0);
  ASSERT_NE(before.c_lflag & ICANON, 0U) << "a fresh pseudo-terminal starts cooked";

  port.openPort("COM1:4800,N,8,1,RS,LF");
  termios open{};
  ASSERT_EQ(::tcgetattr(observer, &open), 0);
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0U);
  EXPECT_EQ(open.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0U);
  EXPECT_EQ(open.c_oflag & OPOST, 0U);
  EXPECT_EQ(open.c_cflag & (CREAD | CLOCAL), CREAD | CLOCAL);
  EXPECT_EQ(open.c_cflag & CRTSCTS, 0U);
  EXPECT_EQ(open.c_cc[VMIN], 0);
  EXPECT_EQ(open.c_cc[VTIME], 0);
  EXPECT_EQ(cfgetospeed(&open), B4800);

  port.closePort();
  termios after{};
  ASSERT_EQ(::tcgetattr(observer, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  ::close(observer);
}

TEST_F(PosixSerialPortTest, BadSettingsFailBeforeAnyDeviceIsLookedUp) {
  for (const std::string settings : {"COM5:9600,N,8,1,RS,LF", "COM1:9601,N,8,1,RS,LF",
                                     "COM1:9600,E,8,1,RS,LF", "COM1:9600,N,8,1,XX"}) {
    expectFailure(
        Failure::badPortSettings, [&] { port.openPort(settings); }, settings);
    EXPECT_FALSE(port.isOpen()) << settings;
  }
  EXPECT_EQ(resolvedPort, 0);
}

TEST(PosixSerialPort, NoTerminalBehindTheNameIsDeviceUnavailable) {
  for (const std::string path : {"/nonexistent/ttyUSB9", "/dev/null", "/tmp"}) {
    PosixSerialPort port([&](int) { return path; });
    expectFailure(
        Failure::deviceUnavailable, [&] { port.openPort(kStartSettings); }, path);
    EXPECT_FALSE(port.isOpen()) << path;
    EXPECT_EQ(port.descriptor(), -1) << path;
  }
}

TEST_F(PosixSerialPortTest, ASecondOpenIsFileAlreadyOpen) {
  port.openPort(kStartSettings);
  expectFailure(
      Failure::portInUse, [&] { port.openPort(kStartSettings); }, "same port");
  EXPECT_TRUE(port.isOpen()) << "the first open stands";

  PosixSerialPort other([&](int) { return terminal.slavePath(); });
  expectFailure(
      Failure::portInUse, [&] { other.openPort(kStartSettings); }, "a device held by another port");
  EXPECT_FALSE(other.isOpen());

  port.sendText("still mine");
  EXPECT_EQ(terminal.read(10), "still mine");
  port.closePort();
  other.openPort(kStartSettings);
  EXPECT_TRUE(other.isOpen()) << "the device is free once closed";
}

TEST_F(PosixSerialPortTest, ADeviceThatGoesAwayIsDeviceFault) {
  port.openPort(kStartSettings);
  terminal.closeMaster();
  expectFailure(
      Failure::deviceFault, [&] { port.waitForData(2.0); }, "waitForData");
  expectFailure(
      Failure::deviceFault, [&] { port.portHasData(); }, "portHasData");
  expectFailure(
      Failure::deviceFault, [&] { port.readBytes(1); }, "readBytes");
  expectFailure(
      Failure::deviceFault, [&] { port.sendText("x"); }, "sendText");
  EXPECT_NO_THROW(port.closePort());
  EXPECT_FALSE(port.isOpen());
}

TEST_F(PosixSerialPortTest, OutputThatCannotDrainIsDeviceTimeout) {
  // Nobody reads the master: the pseudo-terminal's buffer fills and output stalls.
  port.openPort("COM1:115200,N,8,1,RS");
  const std::string block(512, 'x');
  bool timedOut = false;
  for (int i = 0; i < 2000 && !timedOut; ++i) {
    try {
      port.sendText(block);
    } catch (const PlatformFailure& failure) {
      EXPECT_EQ(failure.failure(), Failure::deviceTimeout) << failure.detail();
      timedOut = true;
    }
  }
  EXPECT_TRUE(timedOut) << "1 MB went into a device that never drains";
  EXPECT_NO_THROW(port.closePort());
  EXPECT_FALSE(port.isOpen());
}

TEST_F(PosixSerialPortTest, WaitForDataReturnsSoonAfterAByteArrives) {
  port.openPort(kStartSettings);
  std::thread device([&] {
    std::this_thread::sleep_for(200ms);
    terminal.write("Z");
  });
  const auto start = SteadyClock::now();
  port.waitForData(5.0);
  const auto waited = SteadyClock::now() - start;
  EXPECT_TRUE(port.portHasData()) << "returned with the byte";
  device.join();
  EXPECT_LT(waited, 2s) << "returned well before its limit";

  port.waitForData(5.0);
  EXPECT_LT(SteadyClock::now() - start, 3s) << "a byte already waiting ends the wait at once";
  EXPECT_EQ(port.readBytes(1), "Z");
}

TEST_F(PosixSerialPortTest, WaitForDataWithoutDataLastsItsTime) {
  port.openPort(kStartSettings);
  const auto start = SteadyClock::now();
  port.waitForData(0.1);
  EXPECT_GE(SteadyClock::now() - start, 100ms) << "never returns early";
  EXPECT_FALSE(port.portHasData());
}

// A termination signal ends every wait of the platform layer within 0.1 s. Each case runs in
// a child process of its own, because the noted signal stays noted for the process's life.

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
    while (::write(port.descriptor(), block.data(), block.size()) > 0) {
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

TEST_F(TerminationInWaits, ABatchRunsFirstStopRequestEndsTheWaitForDataWithoutAThrow) {
  // The first signal of a batch run asks it to stop, and is no termination: the wait for data
  // ends so that its caller can look at the request, and the port's other waits go on.
  const Outcome outcome = signalInWait(
      SIGTERM,
      [&] {
        installBatchSignals();
        port.openPort("COM1:9600,N,8,1,RS,LF");
        return true;
      },
      [&] {
        port.waitForData(5.0);
        if (batchStopSignal() != SIGTERM) ::_exit(kPreconditionFailed);
      });
  EXPECT_EQ(outcome.exitCode, kReturned);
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
namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(PseudoTerminal, SerialPortContract, PseudoTerminalRig);
}  // namespace testing

}  // namespace rs422
