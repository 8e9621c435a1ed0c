// SPDX-License-Identifier: MIT
// rs422rigprobe --open DEVICE BAUD PARITY: opens DEVICE as the tool does (its POSIX serial
// port, "COM1:BAUD,PARITY,DATA BITS,1,RS,LF") and reads back on that descriptor, one line
// each, what the driver took:
//
//   termios 7 even         data bits and parity
//   modem DTR=1 RTS=0      the lines that TIOCMGET reads back, or "modem absent ERROR"
//   icount frame=0 ...     the receive-error counters of TIOCGICOUNT, or "icount absent ERROR"
//   serial low_latency=1   ASYNC_LOW_LATENCY of TIOCGSERIAL, or "serial absent ERROR"
//
// Only the holder's descriptor can tell the lines: every open of a tty, even a second one
// with O_NONBLOCK, raises DTR and RTS.
//
// rs422rigprobe --watch SECONDS PATH...: "opened PATH" for every open of those paths in
// that time (busybox has no inotifyd), after "watching" and before "watched".
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/failure.hpp"
#include "platform/posix/posix_serial_port.hpp"

namespace {

int watchOpens(int seconds, int count, char** paths) {
  const int watcher = ::inotify_init1(IN_CLOEXEC);
  if (watcher < 0) return 1;
  std::map<int, std::string> watched;
  for (int i = 0; i < count; ++i) {
    const int watch = ::inotify_add_watch(watcher, paths[i], IN_OPEN);
    if (watch < 0) {
      std::printf("cannot watch %s: %s\n", paths[i], std::strerror(errno));
      return 1;
    }
    watched[watch] = paths[i];
  }
  std::printf("watching\n");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd descriptor{watcher, POLLIN, 0};
    if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = ::read(watcher, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      std::printf("opened %s\n", watched[event->wd].c_str());
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    std::fflush(stdout);
  }
  std::printf("watched\n");
  return 0;
}

void printReadings(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) == 0) {
    const tcflag_t size = settings.c_cflag & CSIZE;
    const char* parity = (settings.c_cflag & PARENB) == 0   ? "none"
                         : (settings.c_cflag & PARODD) != 0 ? "odd"
                                                            : "even";
    std::printf("termios %d %s\n", size == CS7 ? 7 : size == CS8 ? 8 : 0, parity);
  }
  int lines = 0;
  if (::ioctl(fd, TIOCMGET, &lines) == 0) {
    std::printf("modem DTR=%d RTS=%d\n", (lines & TIOCM_DTR) != 0, (lines & TIOCM_RTS) != 0);
  } else {
    std::printf("modem absent %s\n", std::strerror(errno));
  }
  serial_icounter_struct counters{};
  if (::ioctl(fd, TIOCGICOUNT, &counters) == 0) {
    std::printf("icount frame=%d overrun=%d parity=%d brk=%d buf_overrun=%d\n", counters.frame,
                counters.overrun, counters.parity, counters.brk, counters.buf_overrun);
  } else {
    std::printf("icount absent %s\n", std::strerror(errno));
  }
  serial_struct serial{};
  if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
    std::printf("serial low_latency=%d\n", (serial.flags & ASYNC_LOW_LATENCY) != 0);
  } else {
    std::printf("serial absent %s\n", std::strerror(errno));
  }
}

int openAndRead(const std::string& device, const std::string& baud, const std::string& parity) {
  rs422::PosixSerialPort port([device](int) { return device; });
  try {
    port.openPort("COM1:" + baud + "," + parity + "," + (parity == "N" ? "8" : "7") + ",1,RS,LF");
    printReadings(port.pollDescriptor());
    port.closePort();
  } catch (const rs422::PlatformFailure& failure) {
    std::printf("failed %d %s\n", failure.number(), failure.detail().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--watch") == 0) {
    return watchOpens(std::atoi(argv[2]), argc - 3, argv + 3);
  }
  if (argc == 5 && std::strcmp(argv[1], "--open") == 0)
    return openAndRead(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: rs422rigprobe --open DEVICE BAUD N|E|O | --watch SECONDS PATH...\n");
  return 2;
}
