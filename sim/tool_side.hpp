// SPDX-License-Identifier: MIT
// The line settings that the tool set on its side of the simulator's pseudo-terminal. On
// Linux the master's termios calls reach the slave's settings, so the rate that the tool
// chose can be read from the master. A pty keeps 8 data bits and no parity whatever the
// tool asks, so only the rate tells one setting from another there.
#pragma once

#include <optional>

#include "uart_frames.hpp"

namespace rs422 {

// The tool side's frame, or empty when its rate is none of the standard ones.
std::optional<UartFrame> toolSideFrame(int masterFd);

}  // namespace rs422
