// SPDX-License-Identifier: MIT
#include "platform/windows/windows_serial_port.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake_comm.hpp"
#include "support/serial_port_contract.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using testing::FakeComm;

// Drives a WindowsSerialPort over a FakeComm, which stands where the Win32 communications calls
// would be. A test scripts the fake with bytes, line errors, modem lines or stalled writes, calls
// the port, then checks both what the port returned or threw and what the fake recorded. Limits
// are measured on the real steady clock, and helper threads feed the fake while the port blocks,
// so they are joined before the fake they use is destroyed. FakeCommRig wraps the same pair for
// the shared typed contract suite, instantiated at the end.
constexpr char kStartSettings[] = "COM1:9600,N,8,1,RS,LF";

// Catches PlatformFailure alone: another exception type passes through to the test framework. A
// missing or wrong failure is recorded without ending the test, so the checks after the call still
// run.
template <typename Operation>
void expectFailure(Failure expected, Operation operation, const std::string& what) {
  try {
    operation();
    ADD_FAILURE() << what << ": no failure, expected " << static_cast<int>(expected);
  } catch (const PlatformFailure& failure) {
    EXPECT_EQ(failure.failure(), expected) << what << ": " << failure.detail();
  }
}

// Builds 256 bytes from 0x00 to 0xFF. The counter is an int because a char-sized one would wrap
// before reaching 256, and the leading NUL means the result must be handled by length, not as a C
// string.
std::string everyByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The contract of every SerialPort, on FakeComm.
class FakeCommRig {
 public:
  // The delayed senders use comm_, so they must end before the members are destroyed; destroying a
  // thread that is still joinable would also terminate the process.
  ~FakeCommRig() {
    for (std::thread& device : devices_) device.join();
  }
  SerialPort& port() { return port_; }
  // Must stay equal to what the resolver given to port_ returns for port 1.
  std::string deviceName() const { return "\\\\.\\COM1"; }
  // With no delay, the bytes are delivered on the calling thread before this returns. With a
  // delay, a thread delivers them later; it holds its own copy of the string because the caller's
  // may be gone by then.
  void sends(const std::string& bytes, double delay = 0.0) {
    if (delay <= 0.0) {
      comm_.deliver(bytes);
      return;
    }
    devices_.emplace_back([this, bytes, delay] {
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      comm_.deliver(bytes);
    });
  }
  // Hands out sent bytes not handed out before, at most count of them. With "abcdef" written,
  // wire(2) gives "ab" and moves taken_ to 2, wireRest() gives "cdef", and a further call gives
  // "". The min keeps the start within the string, since substr throws when it lies past the end.
  std::string wire(std::size_t count) {
    const std::string bytes = comm_.written.substr(std::min(taken_, comm_.written.size()), count);
    taken_ += bytes.size();
    return bytes;
  }
  std::string wireRest() { return wire(std::string::npos); }
  // Seconds on the steady clock, whose zero point is arbitrary: only the difference between two
  // calls means anything.
  double now() const {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
  }
  void settle() {}

 private:
  // Declared before port_, which works on it: members are built in this order and destroyed in
  // reverse, so the port does not outlive its fake.
  FakeComm comm_;
  WindowsSerialPort port_{comm_, [](int n) { return "\\\\.\\COM" + std::to_string(n); },
                          SerialTimings{200ms, 200ms, 200ms, 200ms}};
  // How many bytes of comm_.written have been handed out by wire().
  std::size_t taken_ = 0;
  std::vector<std::thread> devices_;
};

class WindowsSerialPortTest : public ::testing::Test {
 protected:
  // Must stay above port, which uses it from construction to destruction.
  FakeComm comm;
  // Written by the resolver below, so 0 means that no device was looked up.
  int resolvedPort = 0;
  // Short handshake and output limits, so that a time-out takes a fifth of a second.
  WindowsSerialPort port{comm,
                         [this](int portNumber) {
                           resolvedPort = portNumber;
                           return "\\\\.\\COM" + std::to_string(portNumber);
                         },
                         SerialTimings{200ms, 200ms, 200ms, 200ms}};

  // Needs at least one recorded state, because back() on an empty vector is undefined. The
  // reference is into the vector, so a later recorded state may invalidate it.
  const DCB& lastState() const { return comm.statesSet.back(); }
};

// One settings string and the DCB values it must produce. In the cases below, the strings with RS
// expect RTS disabled and the one without it expects RTS enabled.
struct FramingCase {
  std::string settings;
  DWORD rate;
  BYTE dataBits;
  BYTE parity;
  DWORD rts;
};

TEST_F(WindowsSerialPortTest, OpensTheNamedDeviceWithTheSettingsAndGivesItBackAsItWas) {
  const std::vector<FramingCase> cases{
      {"COM1:9600,N,8,1,RS,LF", CBR_9600, 8, NOPARITY, RTS_CONTROL_DISABLE},
      {"COM2:1200,E,7,1,RS,LF", CBR_1200, 7, EVENPARITY, RTS_CONTROL_DISABLE},
      {"COM3:4800,O,7,1,RS", CBR_4800, 7, ODDPARITY, RTS_CONTROL_DISABLE},
      {"COM4:19200,N,8,1", CBR_19200, 8, NOPARITY, RTS_CONTROL_ENABLE},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.settings);
    // The fixture's port and fake serve every case in turn, so the records are emptied to keep one
    // case's states and escapes out of the next one's checks. The count of closes is not reset,
    // hence the comparison with closesBefore.
    comm.statesSet.clear();
    comm.escapes.clear();
    port.openPort(c.settings);
    ASSERT_TRUE(port.isOpen());
    // The number parsed from the settings passes through the resolver into the opened name:
    // "COM3:4800,O,7,1,RS" stores 3 and must open \\.\COM3.
    EXPECT_EQ(comm.opened.back(), L"\\\\.\\COM" + std::to_wstring(resolvedPort));
    const DCB state = lastState();
    EXPECT_EQ(state.BaudRate, c.rate);
    EXPECT_EQ(state.ByteSize, c.dataBits);
    EXPECT_EQ(state.Parity, c.parity);
    EXPECT_EQ(state.StopBits, ONESTOPBIT);
    EXPECT_EQ(state.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_EQ(state.fRtsControl, c.rts);
    EXPECT_TRUE(state.fBinary);
    // No flow control of any kind, and no byte changed or dropped on the way in.
    EXPECT_FALSE(state.fOutxCtsFlow || state.fOutxDsrFlow || state.fDsrSensitivity || state.fOutX ||
                 state.fInX || state.fNull || state.fErrorChar || state.fAbortOnError);
    ASSERT_TRUE(comm.timeouts.has_value());
    // The interval limit runs only between bytes, once the first has come, so a pending read can
    // wait indefinitely for that first byte and then end 1 ms after the bytes pause.
    EXPECT_EQ(comm.timeouts->ReadIntervalTimeout, 1U);
    EXPECT_EQ(comm.timeouts->ReadTotalTimeoutConstant, 0U);
    EXPECT_FALSE(port.portHasData());
    EXPECT_TRUE(comm.readWaiting()) << "a read waits on the device for what comes";

    const int closesBefore = comm.closes;
    port.closePort();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(comm.closes, closesBefore + 1);
    EXPECT_FALSE(comm.readWaiting()) << "the waiting read is cancelled";
    // After the close, the last recorded state is the restored one, not the one examined above.
    // Comparing the whole structure also covers fields that this test does not name.
    EXPECT_EQ(std::memcmp(&lastState(), &FakeComm::kStartState, sizeof(DCB)), 0)
        << "the settings from before the open are put back";
    // Equality of the vectors fixes the order, DTR before RTS, and rules out any other escape
    // during this case.
    EXPECT_EQ(comm.escapes, (std::vector<DWORD>{CLRDTR, CLRRTS})) << "then the lines drop";
  }
}

// A device named on the command line, in the environment or in the config file is UTF-8, as
// every text inside the program: CreateFile gets the name it spells.
TEST(WindowsSerialPortName, ADeviceNameThatIsNotAsciiReachesCreateFileAsItWasMeant) {
  const struct {
    std::string name;
    std::wstring meant;
  } names[] = {
      {"\\\\.\\Ger\xC3\xA4t", L"\\\\.\\Ger\u00E4t"},
      {"\\\\.\\\xD0\xBF\xD0\xBE\xD1\x80\xD1\x82-\xE2\x84\x96"
       "2",
       L"\\\\.\\\u043F\u043E\u0440\u0442-\u21162"},
  };
  for (const auto& n : names) {
    FakeComm comm;
    WindowsSerialPort port(comm, [&n](int) { return n.name; });
    port.openPort(kStartSettings);
    ASSERT_FALSE(comm.opened.empty());
    EXPECT_EQ(comm.opened.back(), n.meant);
  }
}

TEST(WindowsSerialPortName, ANameThatIsNotUtf8IsRefusedBeforeCreateFile) {
  FakeComm comm;
  // E4 opens a three-byte UTF-8 sequence and must be followed by two continuation bytes in 80 to
  // BF. Here a plain "t" (74) follows, so the name is malformed.
  WindowsSerialPort port(comm, [](int) { return std::string("\\\\.\\Ger\xE4t"); });
  try {
    port.openPort(kStartSettings);
    FAIL() << "opened";
  } catch (const PlatformFailure& failure) {
    EXPECT_EQ(failure.failure(), Failure::badPortSettings);
    EXPECT_NE(std::string(failure.what()).find("not a UTF-8 name"), std::string::npos)
        << failure.what();
  }
  EXPECT_TRUE(comm.opened.empty());
}

TEST_F(WindowsSerialPortTest, QueuesWhatTheDeviceSendsInOrderAndReadsTakeTheirCount) {
  port.openPort(kStartSettings);
  EXPECT_FALSE(port.portHasData());
  // The caret pairs are two ordinary characters each, so the two deliveries hold 7 and 10 bytes,
  // 17 together. The last three, 1A, 11 and 13, are Ctrl+Z, XON and XOFF, which text handling or
  // software flow control would act on or swallow.
  comm.deliver("^B01 12");
  comm.deliver("3.4^C\r\n\x1A\x11\x13");
  EXPECT_TRUE(port.portHasData());
  EXPECT_EQ(port.bytesWaiting(), 17);
  EXPECT_EQ(port.readBytes(2), "^B");
  EXPECT_EQ(port.readBytes(0), "");
  EXPECT_EQ(port.readBytes(port.bytesWaiting()), "01 123.4^C\r\n\x1A\x11\x13");

  comm.deliver(everyByteValue());
  EXPECT_EQ(port.readBytes(port.bytesWaiting()), everyByteValue());
  EXPECT_FALSE(port.portHasData());

  // A count not all come: readBytes waits for the rest, bounded.
  comm.deliver("AB");
  std::thread device([&] {
    std::this_thread::sleep_for(50ms);
    comm.deliver("CD");
  });
  // Two bytes are queued and two come 50 ms later, so the call must wait in the middle and join
  // both deliveries in order.
  EXPECT_EQ(port.readBytes(4), "ABCD");
  device.join();
  comm.deliver("E");
  const auto start = SteadyClock::now();
  // Only one of the three bytes comes. Running out of time yields a short result rather than a
  // failure, so a caller has to check the length.
  EXPECT_EQ(port.readBytes(3), "E") << "what came, once the wait is over";
  EXPECT_LT(SteadyClock::now() - start, 2s);
}

TEST_F(WindowsSerialPortTest, BytesTheDriverHoldsAreQueuedAtOnceThoughTheirReadEndsLater) {
  comm.heldReadsEndLater = true;
  port.openPort(kStartSettings);
  EXPECT_FALSE(port.portHasData());
  comm.deliver(":0");       // into the read waiting on the device
  comm.deliver("1WH7K2T");  // held by the driver: no read waits until the next look
  // Two bytes from the read that was waiting plus seven held by the driver. An answer of 2 would
  // mean that only the finished read had been counted.
  EXPECT_EQ(port.bytesWaiting(), 9) << "a reply read whole, not split across two exchanges";
  EXPECT_EQ(port.readBytes(9), ":01WH7K2T");
}

// A reply's response time is taken when the port first shows data: that is when its first
// byte came, not when a read of many bytes ended after the last one.
TEST_F(WindowsSerialPortTest, TheFirstByteIsSeenWhenItComesThoughTheReadWouldWaitForTheRest) {
  comm.readsEndAfterBurst = true;
  port.openPort(kStartSettings);
  EXPECT_FALSE(port.portHasData());
  comm.deliver(":");  // the first byte; the rest of the reply is still on the wire
  EXPECT_TRUE(port.portHasData()) << "seen at its arrival";
  std::thread rest([&] {
    for (char c : std::string("01WH7K2T")) {
      std::this_thread::sleep_for(1ms);
      comm.deliver(std::string(1, c));
    }
    comm.endBurst();
  });
  // Joined first, so that the colon and the eight characters after it have all been delivered
  // before the port is asked for nine bytes.
  rest.join();
  port.waitForData(0.0);
  EXPECT_EQ(port.readBytes(9), ":01WH7K2T") << "the whole reply, in order";

  // A wait that sleeps on the device wakes at the first byte too.
  std::thread later([&] {
    std::this_thread::sleep_for(50ms);
    comm.deliver(":");
  });
  const auto start = SteadyClock::now();
  port.waitForData(5.0);
  const auto woke = SteadyClock::now() - start;
  later.join();
  EXPECT_TRUE(port.portHasData());
  EXPECT_LT(woke, 2s) << "woke at the first byte, with no burst's end";
  comm.endBurst();
}

TEST_F(WindowsSerialPortTest, WaitsWakeWhenBytesArriveAndOtherwiseLastTheirTime) {
  EXPECT_EQ(port.receiveEvent(), nullptr) << "no event while closed";
  port.openPort(kStartSettings);

  std::thread device([&] {
    std::this_thread::sleep_for(100ms);
    comm.deliver("Z");
  });
  auto start = SteadyClock::now();
  port.waitForData(5.0);
  // A wait that missed the arrival would last its full 5 s, so a bound of 2 s tells the two apart
  // and still leaves room for a slow machine.
  EXPECT_LT(SteadyClock::now() - start, 2s) << "returned well before its limit";
  EXPECT_TRUE(port.portHasData());
  device.join();
  EXPECT_EQ(port.readBytes(1), "Z");

  start = SteadyClock::now();
  port.waitForData(0.1);
  EXPECT_GE(SteadyClock::now() - start, 100ms) << "never returns early";
  EXPECT_FALSE(port.portHasData());

  // The console's wait sleeps on the receive event until the device hands bytes in.
  HANDLE event = port.receiveEvent();
  ASSERT_NE(event, nullptr);
  // The time-out shows that the earlier "Z", already read, has not left the event signalled.
  EXPECT_EQ(WaitForSingleObject(event, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  comm.deliver("Y");
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
  // The signal only says that something came; pullReceived takes it in before the bytes are
  // counted and read.
  port.pullReceived();
  EXPECT_EQ(port.readBytes(port.bytesWaiting()), "Y");
}

// A batch run's stop request ends the wait for bytes at once, as a caught signal does on
// POSIX, and only that one wait: the caller looks again, and the waits after it last their time.
TEST(WindowsSerialPortStop, AStopRequestEndsTheWaitForBytesOnceAndEarly) {
  FakeComm comm;
  // Auto-reset and initially unsignalled. A wait that the event satisfies also resets it, which is
  // why one request ends one wait and the second wait below runs its full time.
  const HANDLE stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(stop, nullptr);
  {
    WindowsSerialPort port{comm, [](int n) { return "\\\\.\\COM" + std::to_string(n); },
                           SerialTimings{200ms, 200ms, 200ms, 200ms}, stop};
    port.openPort(kStartSettings);

    std::thread request([stop] {
      std::this_thread::sleep_for(100ms);
      SetEvent(stop);
    });
    auto start = SteadyClock::now();
    port.waitForData(5.0);
    const auto waited = SteadyClock::now() - start;
    request.join();
    // The bound is 90 ms and not 100 because the thread may begin its sleep shortly before start
    // is taken.
    EXPECT_GE(waited, 90ms) << "ended before the stop came";
    EXPECT_LT(waited, 2s) << "the stop did not end the wait";
    EXPECT_FALSE(port.portHasData());

    start = SteadyClock::now();
    port.waitForData(0.2);
    EXPECT_GE(SteadyClock::now() - start, 200ms) << "a wait after the stop lasts its time";
  }
  // Closed only after the inner block has destroyed the port that was given this handle.
  CloseHandle(stop);
}

// A mask of CE_ flags and the text that the failure's detail must contain. With two flags set, the
// words appear one after the other, parted by a space.
struct ReceiveErrorCase {
  DWORD errors;
  const char* words;
};

TEST_F(WindowsSerialPortTest, AReceiveErrorIsADeviceIoErrorReportedOnceBeforeAnyByteIsTaken) {
  const std::vector<ReceiveErrorCase> cases{
      {CE_FRAME, "framing error"},
      {CE_OVERRUN, "overrun"},
      {CE_BREAK, "break"},
      {CE_FRAME | CE_BREAK, "framing error break"},
  };
  port.openPort("COM1:9600,E,7,1,RS,LF");
  for (const ReceiveErrorCase& c : cases) {
    SCOPED_TRACE(c.words);
    comm.deliver("AB");
    // Raised after the bytes are delivered, so that data and error are both pending when the read
    // starts. The first read reports the error and leaves the two bytes, and the second returns
    // them.
    comm.raiseErrors(c.errors);
    try {
      port.readBytes(2);
      ADD_FAILURE() << "no failure";
    } catch (const PlatformFailure& failure) {
      EXPECT_EQ(failure.failure(), Failure::deviceIoError);
      EXPECT_NE(failure.detail().find(c.words), std::string::npos) << failure.detail();
    }
    EXPECT_EQ(port.bytesWaiting(), 2) << "no byte taken";
    EXPECT_EQ(port.readBytes(2), "AB") << "the read performed again goes on";
  }
  comm.deliver("CD");
  // The port was opened with even parity, yet this flag alone causes no failure and the bytes are
  // returned as they came.
  comm.raiseErrors(CE_RXPARITY);
  EXPECT_EQ(port.readBytes(2), "CD") << "parity errors are ignored";
}

// An overflow is reported once and takes the waiting bytes with it, so that the next exchange
// starts on an empty queue instead of overflowing again.
TEST_F(WindowsSerialPortTest, BytesLostToAFullBufferAreTheBufferOverflowReportedOnce) {
  port.openPort(kStartSettings);
  comm.deliver("AB");
  comm.raiseErrors(CE_RXOVER);
  expectFailure(
      Failure::bufferOverflow, [&] { port.readBytes(2); }, "the driver's buffer");
  EXPECT_EQ(port.bytesWaiting(), 0);
  comm.deliver("CD");
  EXPECT_EQ(port.readBytes(2), "CD");

  std::string flood;
  for (int i = 0; i < 600; ++i) flood.push_back(static_cast<char>('A' + i % 26));
  comm.deliver(flood);
  // Of the 600 bytes, the count stops at the queue's capacity, and asking for it does not throw.
  // The loss is reported by the read that follows, even though as many bytes as it asks for are
  // waiting.
  EXPECT_EQ(port.bytesWaiting(), kReceiveQueueBytes);
  expectFailure(
      Failure::bufferOverflow, [&] { port.readBytes(kReceiveQueueBytes); }, "the receive queue");
  EXPECT_EQ(port.bytesWaiting(), 0);
  comm.deliver(":01WH7K2T");
  EXPECT_EQ(port.readBytes(port.bytesWaiting()), ":01WH7K2T") << "the next reply reads whole";
}

TEST_F(WindowsSerialPortTest, DataSetReadyIsWaitedForAtTheOpenAndBeforeEachSend) {
  // CTS is on and DSR is off, so a port that accepted any modem line as readiness would fail here.
  comm.setModemLines(MS_CTS_ON);
  auto start = SteadyClock::now();
  expectFailure(
      Failure::deviceTimeout, [&] { port.openPort(kStartSettings); }, "open");
  EXPECT_GE(SteadyClock::now() - start, 200ms);
  EXPECT_FALSE(port.isOpen());
  // The device had already been opened when the wait ran out, so its handle must be closed even
  // though the port never counted as open.
  EXPECT_EQ(comm.closes, 1) << "the device is let go";

  // It comes on within the wait: the open goes on.
  std::thread modem([&] {
    std::this_thread::sleep_for(50ms);
    comm.setModemLines(MS_DSR_ON);
  });
  port.openPort(kStartSettings);
  modem.join();
  EXPECT_TRUE(port.isOpen());

  comm.setModemLines(0);
  start = SteadyClock::now();
  expectFailure(
      Failure::deviceTimeout, [&] { port.sendText("^BRWH1^Cb"); }, "send");
  EXPECT_GE(SteadyClock::now() - start, 200ms);
  EXPECT_EQ(comm.written, "") << "nothing goes out while it is off";
}

TEST_F(WindowsSerialPortTest, ADeviceWithoutModemLinesNeedsNoDataSetReady) {
  // This error means that the device has no modem lines, and the open goes on. The failed-open
  // test gives the same call ERROR_GEN_FAILURE, which is a deviceFault instead.
  comm.modemError = ERROR_NOT_SUPPORTED;
  port.openPort(kStartSettings);
  port.sendText("x\r");
  // The start settings include LF, and the carriage return goes out with a line feed after it: two
  // characters in, three written.
  EXPECT_EQ(comm.written, "x\r\n");
  port.closePort();
  EXPECT_TRUE(comm.escapes.empty()) << "no lines to drop";
}

// One way for an open to fail. script is a plain function pointer, so the lambdas in the table
// cannot capture; each prepares the fake it is handed before the port is opened.
struct OpenCase {
  const char* what;
  void (*script)(FakeComm& comm);
  Failure failure;
};

TEST_F(WindowsSerialPortTest, AnOpenThatFailsIsTheConditionOfItsCauseAndHoldsNothing) {
  const std::vector<OpenCase> cases{
      {"no such port", [](FakeComm& c) { c.openErrors[L"\\\\.\\COM1"] = ERROR_FILE_NOT_FOUND; },
       Failure::deviceUnavailable},
      {"held by another program",
       [](FakeComm& c) { c.openErrors[L"\\\\.\\COM1"] = ERROR_ACCESS_DENIED; }, Failure::portInUse},
      {"no communications device", [](FakeComm& c) { c.getStateError = ERROR_INVALID_FUNCTION; },
       Failure::deviceUnavailable},
      {"a rate the driver refuses", [](FakeComm& c) { c.setStateError = ERROR_INVALID_PARAMETER; },
       Failure::badPortSettings},
      {"modem lines that cannot be read", [](FakeComm& c) { c.modemError = ERROR_GEN_FAILURE; },
       Failure::deviceFault},
  };
  for (const OpenCase& c : cases) {
    // Hides the fixture's fake, as the port below hides the fixture's port. A fresh pair keeps one
    // case's scripted error from reaching the next, and the local resolver leaves resolvedPort at
    // 0 for the check after the loop.
    FakeComm comm;
    c.script(comm);
    WindowsSerialPort port(comm, [](int) { return std::string("\\\\.\\COM1"); });
    try {
      port.openPort(kStartSettings);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const PlatformFailure& failure) {
      EXPECT_EQ(failure.failure(), c.failure) << c.what << ": " << failure.detail();
      // The device and the system's reason travel apart, for the log's failure event.
      EXPECT_EQ(failure.device(), "\\\\.\\COM1") << c.what;
      EXPECT_FALSE(failure.reason().empty()) << c.what;
      EXPECT_EQ(failure.reason().find("COM1"), std::string::npos)
          << c.what << ": " << failure.reason();
    }
    EXPECT_FALSE(port.isOpen()) << c.what;
    // An entry in openErrors means that no handle was obtained, so there is nothing to close. In
    // the other cases the open itself worked and a later step failed, so exactly one close is due:
    // 0 for "no such port", 1 for "a rate the driver refuses".
    EXPECT_EQ(comm.closes, comm.openErrors.empty() ? 1 : 0) << c.what;
  }

  expectFailure(
      Failure::badPortSettings, [&] { port.openPort("COM5:9600,N,8,1,RS,LF"); }, "COM5");
  EXPECT_EQ(resolvedPort, 0) << "bad settings fail before any device is looked up";
  port.openPort(kStartSettings);
  // Opening a port object that is already open is refused as portInUse and must not disturb the
  // open connection.
  expectFailure(
      Failure::portInUse, [&] { port.openPort(kStartSettings); }, "twice");
  EXPECT_TRUE(port.isOpen()) << "the first open stands";
}

TEST_F(WindowsSerialPortTest, ADeviceThatGoesAwayIsDeviceFaultAndIsNoticedByTheWait) {
  port.openPort(kStartSettings);
  HANDLE event = port.receiveEvent();
  comm.goAway();
  // A caller asleep on the event is woken by the loss as it would be by data, and learns which it
  // was from pullReceived.
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0) << "the waiting read ends";
  expectFailure(
      Failure::deviceFault, [&] { port.pullReceived(); }, "service");
  expectFailure(
      Failure::deviceFault, [&] { port.waitForData(2.0); }, "waitForData");
  expectFailure(
      Failure::deviceFault, [&] { port.portHasData(); }, "portHasData");
  expectFailure(
      Failure::deviceFault, [&] { port.readBytes(1); }, "readBytes");
  expectFailure(
      Failure::deviceFault, [&] { port.sendText("x"); }, "sendText");
  // The fault is reported again by every call above, but closing must still succeed so that
  // cleanup can run after a loss.
  EXPECT_NO_THROW(port.closePort());
  EXPECT_FALSE(port.isOpen());
}

TEST_F(WindowsSerialPortTest, OutputThatCannotGoOutIsDeviceTimeoutAndBoundsTheClose) {
  port.openPort(kStartSettings);
  comm.writesStall = true;
  auto start = SteadyClock::now();
  expectFailure(
      Failure::deviceTimeout, [&] { port.sendText("^BRWH1^Cb"); }, "send");
  EXPECT_GE(SteadyClock::now() - start, 200ms);
  EXPECT_LT(SteadyClock::now() - start, 2s);
  comm.writesStall = false;
  // The exact match with "ok" shows that nothing of the timed-out text is sent once writes work
  // again.
  port.sendText("ok");
  EXPECT_EQ(comm.written, "ok") << "the stalled write was cancelled";

  comm.outQueue = 100;  // the driver never gets its bytes out
  start = SteadyClock::now();
  port.closePort();
  // The fake goes on reporting 100 unsent bytes, so the close has to give up by its own limit, and
  // it does so without throwing.
  EXPECT_GE(SteadyClock::now() - start, 200ms) << "queued output gets its time";
  EXPECT_LT(SteadyClock::now() - start, 2s) << "and no more";
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
namespace testing {
// The macro pastes the suite's name into identifiers, so the name cannot be qualified and has to
// be found from this namespace. FakeCommRig is still visible here, because its unnamed namespace
// lies in the enclosing rs422.
INSTANTIATE_TYPED_TEST_SUITE_P(FakeComm, SerialPortContract, FakeCommRig);
}  // namespace testing

}  // namespace rs422
