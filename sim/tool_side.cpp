// SPDX-License-Identifier: MIT
#include "tool_side.hpp"

#include <termios.h>

#include <array>
#include <utility>

namespace rs422 {
namespace {

// Pairs termios speed codes with bits per second, because a code need not equal its rate as a
// number. A rate missing here makes toolSideFrame return empty.
constexpr std::array<std::pair<speed_t, int>, 12> kRates{{{B300, 300},
                                                          {B600, 600},
                                                          {B1200, 1200},
                                                          {B1800, 1800},
                                                          {B2400, 2400},
                                                          {B4800, 4800},
                                                          {B9600, 9600},
                                                          {B19200, 19200},
                                                          {B38400, 38400},
                                                          {B57600, 57600},
                                                          {B115200, 115200},
                                                          {B230400, 230400}}};

}  // namespace

std::optional<UartFrame> toolSideFrame(int masterFd) {
  termios mode{};
  if (tcgetattr(masterFd, &mode) < 0) return std::nullopt;
  const speed_t speed = cfgetospeed(&mode);
  // B0, the hang-up code, has no row, so it ends in the empty result like an unlisted rate.
  for (const auto& [code, baud] : kRates) {
    if (code != speed) continue;
    UartFrame frame;
    frame.baud = baud;
    // UartFrame knows 7 or 8 data bits, so CS5 and CS6 count as 8 too.
    frame.dataBits = (mode.c_cflag & CSIZE) == CS7 ? 7 : 8;
    // PARODD means something only while PARENB is set; without PARENB the frame keeps its default
    // 'N'.
    if ((mode.c_cflag & PARENB) != 0) frame.parity = (mode.c_cflag & PARODD) != 0 ? 'O' : 'E';
    return frame;
  }
  return std::nullopt;
}

}  // namespace rs422
