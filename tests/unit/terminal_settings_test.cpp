// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_settings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rs422 {
namespace {

// The character framing cannot be seen on a pseudo-terminal, which forces 8 bits without
// parity, so it is checked on the settings themselves.
struct FramingCase {
  std::string text;
  tcflag_t size;
  tcflag_t parityBits;  // PARENB and PARODD as wanted
  bool twoStopBits;
  speed_t speed;
};

TEST(TerminalSettings, FrameCharactersAsAsked) {
  const std::vector<FramingCase> cases{
      {"COM1:9600,N,8,1,RS,LF", CS8, 0, false, B9600},
      {"COM1:1200,O,7,1,RS,LF", CS7, PARENB | PARODD, false, B1200},
      {"COM1:4800,E,7,1,RS,LF", CS7, PARENB, false, B4800},
      {"COM1:2400,N,8,2", CS8, 0, true, B2400},
  };
  termios cooked{};
  cooked.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
  for (const auto& c : cases) {
    const termios settings = terminalSettingsFor(cooked, parsePortSettings(c.text));
    EXPECT_EQ(settings.c_cflag & CSIZE, c.size) << c.text;
    EXPECT_EQ(settings.c_cflag & (PARENB | PARODD), c.parityBits) << c.text;
    EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.text;
    EXPECT_EQ(settings.c_cflag & CRTSCTS, 0U) << c.text;
    EXPECT_EQ(settings.c_cflag & (CREAD | CLOCAL), CREAD | CLOCAL) << c.text;
    EXPECT_EQ(cfgetispeed(&settings), c.speed) << c.text;
    EXPECT_EQ(cfgetospeed(&settings), c.speed) << c.text;
    EXPECT_EQ(settings.c_iflag & INPCK, 0U) << c.text << ": parity errors are not checked";
  }
}

}  // namespace
}  // namespace rs422
