// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_settings.hpp"

#include <array>
#include <utility>

namespace rs422 {

namespace {

// Builds the settings of a serial port as a changed copy of the ones it has, so that flags and
// control characters not touched here carry over. The rate goes through a table of the speeds
// termios has constants for, and one outside it gives no value.
constexpr std::array<std::pair<int, speed_t>, 17> kSpeeds{{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
}};

}  // namespace

std::optional<speed_t> speedFor(int baudRate) {
  for (const auto& [rate, speed] : kSpeeds) {
    if (rate == baudRate) return speed;
  }
  return std::nullopt;
}

termios terminalSettingsFor(const termios& present, const PortSettings& port) {
  termios settings = present;
  settings.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC |
                             IXON | IXOFF | IXANY | IMAXBEL | INPCK);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &=
      ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | TOSTOP);
  // The size and parity bits are cleared first because CS7 or CS8 is then OR-ed in: bits left from
  // `present` would mix with the new ones.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  settings.c_cflag |= CREAD | CLOCAL | (port.dataBits == 7 ? CS7 : CS8);
  if (port.parity != 'N') settings.c_cflag |= PARENB;
  // PARENB alone means even parity, so any letter but 'N' and 'O' gives even.
  if (port.parity == 'O') settings.c_cflag |= PARODD;
  if (port.stopBits == 2) settings.c_cflag |= CSTOPB;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  // A rate not in the table, such as 12345, keeps both speeds of `present`.
  if (const std::optional<speed_t> speed = speedFor(port.baudRate)) {
    cfsetispeed(&settings, *speed);
    cfsetospeed(&settings, *speed);
  }
  return settings;
}

}  // namespace rs422
