// SPDX-License-Identifier: MIT
#include "platform/windows/windows_serial_port.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/windows/port_lock_name.hpp"
#include "platform/windows/system_errors.hpp"
#include "platform/windows/termination_notice.hpp"
#include "platform/windows/wide_text.hpp"

namespace rs422 {

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr DWORD kDriverQueueBytes = 4096;
// A read of the bytes the driver holds ends at once. A read waiting on the device asks for
// one byte (kWaitingReadBytes), and so ends when the first byte comes: a longer one would end
// only at the interval time-out after the last byte of a burst, and where the bytes come
// closer together than that (Wine's pseudo-terminal at 9600 baud), after the whole reply, so
// that the reply's first byte would be seen a wire time late. The bytes after it are then
// held by the driver and read at once.
constexpr COMMTIMEOUTS kTimeouts{1, 0, 0, 0, 0};
constexpr DWORD kWaitingReadBytes = 1;
constexpr auto kLinePollInterval = 2ms;
// How long a cancelled transfer may take to end.
constexpr auto kCancelWait = 1s;
// Characters that the UART's transmit FIFO may still hold once the driver's queue is empty:
// cbOutQue counts only the driver's queue, and a PC's COM port is a 16550A with 16 bytes, so
// the drain at close allows for 16.
constexpr std::size_t kTransmitFifoBytes = 16;
// The longest wait for a read of bytes that the driver already holds.
constexpr DWORD kHeldBytesWaitMilliseconds = 100;
// Reads per drain, so that a device that never stops sending cannot hold the program.
constexpr int kReadsPerDrain = 64;
// The driver's receive errors that raise the device I/O error; parity errors are ignored.
constexpr DWORD kReceiveErrors = CE_FRAME | CE_OVERRUN | CE_BREAK;

DWORD millisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
  if (left <= 0ms) return 0;
  return static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(left.count(), INFINITE - 1));
}

// A device without modem lines (a virtual port, or Wine's pseudo-terminal) does not know
// the call; that is the device, not a failure.
bool isMissingCall(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

BYTE parityOf(char letter) {
  if (letter == 'O') return ODDPARITY;
  if (letter == 'E') return EVENPARITY;
  return NOPARITY;
}

// The form's rate and framing, DTR on, RTS as the settings say, no flow control of any
// kind: data set ready is watched by the port itself, with its time-outs.
DCB deviceSettingsFor(const DCB& before, const PortSettings& port) {
  DCB settings = before;
  settings.DCBlength = sizeof settings;
  settings.BaudRate = static_cast<DWORD>(port.baudRate);
  settings.ByteSize = static_cast<BYTE>(port.dataBits);
  settings.Parity = parityOf(port.parity);
  settings.StopBits = port.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fParity = port.parity != 'N';
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  settings.fDsrSensitivity = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fRtsControl = port.requestToSendOff ? RTS_CONTROL_DISABLE : RTS_CONTROL_ENABLE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fTXContinueOnXoff = TRUE;
  settings.fErrorChar = FALSE;
  settings.fNull = FALSE;
  settings.fAbortOnError = FALSE;
  return settings;
}

HANDLE newEvent() {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr)
    throw std::runtime_error("cannot create an event: " + systemWords(GetLastError()));
  return event;
}

}  // namespace

WindowsSerialPort::WindowsSerialPort(CommApi& api, DevicePathResolver devicePath,
                                     SerialTimings timings, HANDLE stopEvent)
    : api_(api), devicePath_(std::move(devicePath)), timings_(timings), stopEvent_(stopEvent) {
  read_.hEvent = newEvent();
  write_.hEvent = newEvent();
}

WindowsSerialPort::~WindowsSerialPort() {
  closePort();
  CloseHandle(read_.hEvent);
  CloseHandle(write_.hEvent);
}

void WindowsSerialPort::openPort(const std::string& portSettings) {
  if (isOpen()) throw PlatformFailure(Failure::portInUse, path_, "already open");
  const PortSettings port = parsePortSettings(portSettings);
  const std::string path = devicePath_(port.portNumber);
  const std::optional<std::wstring> name = widened(path);
  if (!name) throw PlatformFailure(Failure::badPortSettings, path, "not a UTF-8 name");
  claimPort(path, *name);
  HANDLE device = api_.createFile(*name);
  if (device == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    unclaimPort();
    throw systemFailure(openFailureFor(error), path, error);
  }
  DCB before{};
  before.DCBlength = sizeof before;
  if (!api_.getCommState(device, before)) {
    // Opened, but no communications device: a file or another kind of device.
    const DWORD error = GetLastError();
    api_.closeHandle(device);
    unclaimPort();
    throw systemFailure(Failure::deviceUnavailable, path, error);
  }
  device_ = device;
  path_ = path;
  port_ = port;
  settingsBeforeOpen_ = before;
  try {
    configureDevice();
    awaitDataSetReady(timings_.dataSetReadyAtOpen);
  } catch (...) {
    releaseDevice();
    throw;
  }
}

// Another program's mark on the port refuses the open before the device is touched: where
// the share mode is not enforced, a second open would take the first one's bytes. A mark
// that cannot be made at all (no such namespace) leaves the open to the share mode.
void WindowsSerialPort::claimPort(const std::string& path, const std::wstring& widePath) {
  SetLastError(ERROR_SUCCESS);
  HANDLE lock = api_.createMutex(portLockName(widePath));
  const DWORD error = GetLastError();
  if (lock != nullptr && error == ERROR_ALREADY_EXISTS) {
    api_.closeMutex(lock);
    throw PlatformFailure(Failure::portInUse, path, "held by another program");
  }
  // Made by another user, whose mark this one may not open.
  if (lock == nullptr && error == ERROR_ACCESS_DENIED) {
    throw PlatformFailure(Failure::portInUse, path, "held by another program");
  }
  portLock_ = lock;
}

void WindowsSerialPort::unclaimPort() {
  if (portLock_ != nullptr) api_.closeMutex(portLock_);
  portLock_ = nullptr;
}

void WindowsSerialPort::configureDevice() {
  DCB settings = deviceSettingsFor(settingsBeforeOpen_, port_);
  if (!api_.setCommState(device_, settings)) {
    const DWORD error = GetLastError();
    throw systemFailure(settingsFailureFor(error), path_, error);
  }
  // Only a wish for the driver's queue sizes: a driver that keeps its own works all the same.
  api_.setupComm(device_, kDriverQueueBytes, kDriverQueueBytes);
  COMMTIMEOUTS timeouts = kTimeouts;
  if (!api_.setCommTimeouts(device_, timeouts)) throw deviceFailure(GetLastError());

  DWORD lines = 0;
  hasModemLines_ = api_.getCommModemStatus(device_, lines) != FALSE;
  if (!hasModemLines_ && !isMissingCall(GetLastError())) throw deviceFailure(GetLastError());

  // Whatever the device held from before belongs to nobody, its errors included.
  api_.purgeComm(device_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  COMSTAT status{};
  readComStatus(status);
  receiveErrors_ = 0;
  receiveQueue().clear();
}

// Settings back first, lines off after: the settings before may have had DTR on.
void WindowsSerialPort::releaseDevice() {
  cancelTransfer(read_, readPending_);
  cancelTransfer(write_, writePending_);
  api_.setCommState(device_, settingsBeforeOpen_);
  if (hasModemLines_) {
    api_.escapeCommFunction(device_, CLRDTR);
    api_.escapeCommFunction(device_, CLRRTS);
  }
  api_.closeHandle(device_);
  device_ = INVALID_HANDLE_VALUE;
  unclaimPort();
  hasModemLines_ = false;
  receiveErrors_ = 0;
  receiveQueue().clear();
}

void WindowsSerialPort::closePort() {
  if (!isOpen()) return;
  drainOutput();
  releaseDevice();
}

void WindowsSerialPort::requireOpen() const {
  if (!isOpen()) throw PlatformFailure(Failure::portNotOpen, "the port is not open");
}

PlatformFailure WindowsSerialPort::deviceFailure(DWORD error) const {
  return systemFailure(Failure::deviceFault, path_, error);
}

// The driver's queues, and its error flags, which each call clears, kept until reported.
bool WindowsSerialPort::readComStatus(COMSTAT& status) {
  DWORD errors = 0;
  if (!api_.clearCommError(device_, errors, status)) return false;
  receiveErrors_ |= errors & (kReceiveErrors | CE_RXOVER);
  return true;
}

void WindowsSerialPort::sendText(const std::string& text) {
  requireOpen();
  const std::string bytes = wireBytes(text, port_);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    awaitDataSetReady(timings_.dataSetReadyPerSend);
    sent += writeSome(bytes.data() + sent, bytes.size() - sent);
  }
}

std::size_t WindowsSerialPort::writeSome(const char* bytes, std::size_t size) {
  const Deadline deadline = SteadyClock::now() + timings_.outputSlack + wireTime(size);
  writePending_ = true;
  if (!api_.writeFile(device_, bytes, static_cast<DWORD>(size), write_)) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) {
      writePending_ = false;
      throw deviceFailure(error);
    }
    if (WaitForSingleObject(write_.hEvent, millisecondsUntil(deadline)) != WAIT_OBJECT_0) {
      cancelTransfer(write_, writePending_);
      throw PlatformFailure(Failure::deviceTimeout, path_, "output does not drain");
    }
  }
  writePending_ = false;
  DWORD written = 0;
  if (!api_.getOverlappedResult(device_, write_, written)) throw deviceFailure(GetLastError());
  if (written == 0) throw PlatformFailure(Failure::deviceTimeout, path_, "output does not drain");
  return written;
}

// Each receive error since the last report is reported once, before any byte is taken.
void WindowsSerialPort::reportReceiveErrors() {
  const DWORD errors = receiveErrors_;
  if (errors & kReceiveErrors) {
    receiveErrors_ &= ~kReceiveErrors;
    std::string what;
    if (errors & CE_FRAME) what += " framing error";
    if (errors & CE_OVERRUN) what += " overrun";
    if (errors & CE_BREAK) what += " break";
    throw PlatformFailure(Failure::deviceIoError, path_, what.substr(1));
  }
  if (errors & CE_RXOVER) {
    receiveErrors_ &= ~CE_RXOVER;
    // As for bytes lost to the receive queue: what waits goes with them.
    const std::size_t discarded = receiveQueue().count();
    receiveQueue().clear();
    throw PlatformFailure(Failure::bufferOverflow, path_,
                          "received bytes lost to the driver's full buffer, " +
                              std::to_string(discarded) + " waiting discarded");
  }
}

HANDLE WindowsSerialPort::receiveEvent() noexcept {
  if (!isOpen()) return nullptr;
  try {
    drainDevice();
  } catch (...) {
    SetEvent(read_.hEvent);
  }
  return read_.hEvent;
}

double WindowsSerialPort::restOfReadSeconds() const {
  return std::chrono::duration<double>(timings_.restOfRead).count();
}

void WindowsSerialPort::awaitQueued(std::size_t bytes, double seconds) {
  const Deadline deadline = SteadyClock::now() + std::chrono::ceil<std::chrono::nanoseconds>(
                                                     std::chrono::duration<double>(seconds));
  // A termination ends the wait at once, as on POSIX; so does a stop request, after which
  // the caller looks again.
  const HANDLE wakes[] = {read_.hEvent, terminationEvent(), stopEvent_};
  const DWORD wakeCount = stopEvent_ != nullptr ? 3 : 2;
  constexpr DWORD kStopped = WAIT_OBJECT_0 + 2;
  while (receiveQueue().count() < bytes && SteadyClock::now() < deadline) {
    throwIfTerminationNoted();
    DWORD woken = WAIT_TIMEOUT;
    if (readPending_) {
      woken = WaitForMultipleObjects(wakeCount, wakes, FALSE, millisecondsUntil(deadline));
    }
    throwIfTerminationNoted();
    drainDevice();
    if (woken == kStopped) return;
  }
}

// Moves what the device has handed in into the receive queue, and leaves a read waiting for
// what comes next. Only one read is ever on the device, so the bytes keep their order.
void WindowsSerialPort::drainDevice() {
  for (int reads = 0; reads < kReadsPerDrain; ++reads) {
    if (readPending_) {
      // A read of bytes that the driver holds ends at once, though it may end on another
      // thread (Wine's does): it is waited for, so that those bytes are in the queue now.
      if (readingHeldBytes_) WaitForSingleObject(read_.hEvent, kHeldBytesWaitMilliseconds);
      if (!finishRead()) return;
    }
    COMSTAT status{};
    if (!readComStatus(status)) throw deviceFailure(GetLastError());
    startRead(status.cbInQue);
  }
}

// Reads the `waiting` bytes that the driver holds, or with none waits for the next to come.
void WindowsSerialPort::startRead(DWORD waiting) {
  const auto capacity = static_cast<DWORD>(readBuffer_.size());
  const DWORD size = waiting > 0 ? std::min(waiting, capacity) : kWaitingReadBytes;
  readPending_ = true;
  readingHeldBytes_ = waiting > 0;
  // Done at once or under way: either way finishRead collects it.
  if (api_.readFile(device_, readBuffer_.data(), size, read_)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_IO_PENDING) return;
  readPending_ = false;
  throw deviceFailure(error);
}

// Takes the bytes of the read if it has ended; false while it still waits.
bool WindowsSerialPort::finishRead() {
  DWORD got = 0;
  if (!api_.getOverlappedResult(device_, read_, got)) {
    const DWORD error = GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return false;
    readPending_ = false;
    if (error == ERROR_OPERATION_ABORTED) return true;  // purged: nothing came
    throw deviceFailure(error);  // a device pulled out, a closed pseudo-terminal
  }
  readPending_ = false;
  receiveQueue().push(std::string_view(readBuffer_.data(), got));
  return true;
}

// The transfer ends as cancelled, or as done if it was just ending; its buffer is the port's
// own, so that a driver slower than the wait writes into nothing that has gone.
void WindowsSerialPort::cancelTransfer(OVERLAPPED& overlapped, bool& pending) {
  if (!pending) return;
  api_.cancelIoEx(device_, overlapped);
  WaitForSingleObject(overlapped.hEvent,
                      static_cast<DWORD>(std::chrono::milliseconds(kCancelWait).count()));
  DWORD transferred = 0;
  api_.getOverlappedResult(device_, overlapped, transferred);
  pending = false;
}

bool WindowsSerialPort::dataSetReady() {
  if (!hasModemLines_) return true;
  DWORD lines = 0;
  if (!api_.getCommModemStatus(device_, lines)) throw deviceFailure(GetLastError());
  return (lines & MS_DSR_ON) != 0;
}

void WindowsSerialPort::awaitDataSetReady(std::chrono::milliseconds limit) {
  const Deadline deadline = SteadyClock::now() + limit;
  while (!dataSetReady()) {
    if (SteadyClock::now() >= deadline) {
      throw PlatformFailure(Failure::deviceTimeout, path_, "data set ready is off");
    }
    throwIfTerminationNoted();
    std::this_thread::sleep_for(kLinePollInterval);
  }
}

// Bytes still in the driver's queue, and on a UART those in its transmit FIFO, go out
// before the lines drop; a device that does not send gets their wire time and the slack,
// then its output is discarded.
void WindowsSerialPort::drainOutput() {
  COMSTAT status{};
  const std::size_t queued = readComStatus(status) ? status.cbOutQue : 0;
  const Deadline deadline =
      SteadyClock::now() + timings_.outputSlack + wireTime(queued + kTransmitFifoBytes);
  while (readComStatus(status) && status.cbOutQue > 0 && SteadyClock::now() < deadline) {
    std::this_thread::sleep_for(kLinePollInterval);
  }
  api_.purgeComm(device_, PURGE_TXABORT | PURGE_TXCLEAR);
}

std::chrono::nanoseconds WindowsSerialPort::wireTime(std::size_t bytes) const {
  return std::chrono::ceil<std::chrono::nanoseconds>(
      std::chrono::duration<double>(wireSeconds(bytes, port_)));
}

}  // namespace rs422
