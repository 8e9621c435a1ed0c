// SPDX-License-Identifier: MIT
// What the system's serial layer does with a reply, for a look at Wine's: sends a message
// and times, from the end of its write, when each of four ways of waiting for the reply
// sees it, and how many bytes each hands over then.
//
//   interval    - an overlapped ReadFile of 4096 bytes with ReadIntervalTimeout 1 ms
//   first-byte  - the same with MAXDWORD, MAXDWORD and a total constant, which Windows ends
//                 with the first bytes that come
//   one-byte    - the interval read of one byte only
//   rx-char     - WaitCommEvent for EV_RXCHAR, started before the send; when it ends, and
//                 ClearCommError's count of bytes held then
//
// Usage: serial_timing_probe [DEVICE [MESSAGE [ROUNDS]]]; by default \\.\COM1, the read of
// WH as the controller's ASCII protocol writes it (^BRWH1^Cb) and 20 rounds, at 9600 baud
// 8N1. Each line is the way, the milliseconds to the first sight (min, median, max), the
// bytes seen then, and the milliseconds until the whole reply was in. Under Wine, with COM1
// on rs422sim's link:
//   env WINEPREFIX=build-windows/wineprefix wine build-windows/serial_timing_probe.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kReplyWaitMilliseconds = 2000;
constexpr DWORD kQuietMilliseconds = 50;  // no byte for this long: the reply is whole

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Sight {
  double firstMs = -1.0;  // negative: nothing came
  DWORD bytes = 0;        // handed over at the first sight
  double wholeMs = -1.0;
};

class Probe {
 public:
  explicit Probe(HANDLE device) : device_(device) {
    event_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Probe() { CloseHandle(event_.hEvent); }

  void setTimeouts(COMMTIMEOUTS timeouts) { SetCommTimeouts(device_, &timeouts); }

  Clock::time_point send(const std::string& message) {
    PurgeComm(device_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    ResetEvent(event_.hEvent);
    DWORD written = 0;
    if (!WriteFile(device_, message.data(), static_cast<DWORD>(message.size()), nullptr, &event_) &&
        GetLastError() == ERROR_IO_PENDING) {
      WaitForSingleObject(event_.hEvent, kReplyWaitMilliseconds);
    }
    GetOverlappedResult(device_, &event_, &written, FALSE);
    return Clock::now();
  }

  // A read of up to `size` bytes, waited for up to the reply's limit; the bytes it got.
  DWORD read(DWORD size) {
    ResetEvent(event_.hEvent);
    DWORD got = 0;
    if (!ReadFile(device_, buffer_, std::min<DWORD>(size, sizeof buffer_), nullptr, &event_)) {
      if (GetLastError() != ERROR_IO_PENDING) return 0;
      if (WaitForSingleObject(event_.hEvent, kReplyWaitMilliseconds) != WAIT_OBJECT_0) {
        CancelIoEx(device_, &event_);
        WaitForSingleObject(event_.hEvent, kReplyWaitMilliseconds);
      }
    }
    GetOverlappedResult(device_, &event_, &got, FALSE);
    return got;
  }

  // Bytes that the driver holds, read at once.
  DWORD held() {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(device_, &errors, &status);
    return status.cbInQue;
  }

  // WaitCommEvent for EV_RXCHAR started before the send, as a port that keeps it waiting
  // would have it; when it fired, counted from the end of the send.
  Clock::time_point sendAndAwaitCharacter(const std::string& message, double& firstMs) {
    PurgeComm(device_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    SetCommMask(device_, EV_RXCHAR);
    OVERLAPPED wait{};
    wait.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD mask = 0;
    bool pending = false;
    if (!WaitCommEvent(device_, &mask, &wait)) {
      pending = GetLastError() == ERROR_IO_PENDING;
    } else {
      masks |= mask;
      if (!pending) std::fprintf(stderr, "WaitCommEvent: error %lu\n", GetLastError());
    }
    const Clock::time_point sent = send(message);
    firstMs = -1.0;
    if (pending && WaitForSingleObject(wait.hEvent, kReplyWaitMilliseconds) == WAIT_OBJECT_0) {
      DWORD ignored = 0;
      GetOverlappedResult(device_, &wait, &ignored, FALSE);
      firstMs = millisecondsSince(sent);
      masks |= mask;
    } else if (pending) {
      SetCommMask(device_, 0);
      WaitForSingleObject(wait.hEvent, kReplyWaitMilliseconds);
    }
    CloseHandle(wait.hEvent);
    return sent;
  }

  // Collects the rest of the reply until the line has been quiet for a while; when it was
  // last seen to grow.
  double awaitWhole(Clock::time_point sent) {
    double last = millisecondsSince(sent);
    DWORD before = held();
    const auto quietFrom = [&] { return Clock::now(); };
    auto quietSince = quietFrom();
    while (std::chrono::duration<double, std::milli>(Clock::now() - quietSince).count() <
           kQuietMilliseconds) {
      Sleep(1);
      const DWORD now = held();
      if (now != before) {
        before = now;
        last = millisecondsSince(sent);
        quietSince = quietFrom();
      }
    }
    return last;
  }

  DWORD masks = 0;  // the events that WaitCommEvent said had come, over every round

 private:
  HANDLE device_;
  OVERLAPPED event_{};
  char buffer_[4096];
};

Sight byInterval(Probe& probe, const std::string& message, COMMTIMEOUTS timeouts,
                 DWORD size = 4096) {
  probe.setTimeouts(timeouts);
  Sight sight;
  const Clock::time_point sent = probe.send(message);
  sight.bytes = probe.read(size);
  if (sight.bytes > 0) sight.firstMs = millisecondsSince(sent);
  sight.wholeMs = probe.awaitWhole(sent);
  if (sight.wholeMs < sight.firstMs) sight.wholeMs = sight.firstMs;
  return sight;
}

Sight byCharacterEvent(Probe& probe, const std::string& message) {
  probe.setTimeouts({MAXDWORD, 0, 0, 0, 0});
  Sight sight;
  const Clock::time_point sent = probe.sendAndAwaitCharacter(message, sight.firstMs);
  if (sight.firstMs >= 0.0) sight.bytes = probe.held();
  sight.wholeMs = probe.awaitWhole(sent);
  return sight;
}

void report(const char* way, std::vector<Sight> sights) {
  std::vector<double> first;
  std::vector<double> whole;
  DWORD fewest = MAXDWORD;
  DWORD most = 0;
  for (const Sight& s : sights) {
    if (s.firstMs < 0.0) continue;
    first.push_back(s.firstMs);
    whole.push_back(s.wholeMs);
    fewest = std::min(fewest, s.bytes);
    most = std::max(most, s.bytes);
  }
  if (first.empty()) {
    std::printf("%-10s  no reply in %zu rounds\n", way, sights.size());
    return;
  }
  std::sort(first.begin(), first.end());
  std::sort(whole.begin(), whole.end());
  std::printf(
      "%-10s  first seen %6.2f %6.2f %6.2f ms  bytes then %lu-%lu  whole %6.2f ms  (%zu of %zu)\n",
      way, first.front(), first[first.size() / 2], first.back(), static_cast<unsigned long>(fewest),
      static_cast<unsigned long>(most), whole[whole.size() / 2], first.size(), sights.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "\\\\.\\COM1";
  const std::string message = argc > 2 ? argv[2] : "^BRWH1^Cb";
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "serial_timing_probe: %s: error %lu\n", path.c_str(), GetLastError());
    return 1;
  }
  DCB settings{};
  settings.DCBlength = sizeof settings;
  GetCommState(device, &settings);
  settings.BaudRate = CBR_9600;
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fOutxCtsFlow = settings.fOutxDsrFlow = settings.fOutX = settings.fInX = FALSE;
  SetCommState(device, &settings);
  {
    Probe probe(device);
    std::vector<Sight> interval, firstByte, oneByte, character;
    for (int round = 0; round < rounds; ++round) {
      interval.push_back(byInterval(probe, message, {1, 0, 0, 0, 0}));
      firstByte.push_back(
          byInterval(probe, message, {MAXDWORD, MAXDWORD, kReplyWaitMilliseconds, 0, 0}));
      oneByte.push_back(byInterval(probe, message, {1, 0, 0, 0, 0}, 1));
      character.push_back(byCharacterEvent(probe, message));
    }
    report("interval", interval);
    report("first-byte", firstByte);
    report("one-byte", oneByte);
    report("rx-char", character);
    std::printf("rx-char     events reported: %#lx (EV_RXCHAR is %#x)\n", probe.masks, EV_RXCHAR);
  }
  CloseHandle(device);
  return 0;
}
