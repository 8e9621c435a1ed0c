// SPDX-License-Identifier: MIT
// The termios settings of an open port.
//
//   speedFor              - the termios speed constant of a rate in bits per second
//   terminalSettingsFor   - raw settings both ways at the port's rate and framing, from the
//                           device's present settings
#pragma once

#include <termios.h>

#include <optional>

#include "platform/port_settings.hpp"

namespace rs422 {

std::optional<speed_t> speedFor(int baudRate);

// No echo, no canonical input, no signals, no translation of carriage return or line feed,
// no software or hardware flow control, carrier never watched, the receiver on, parity
// generated but not checked; read() returns at once with what has come (VMIN 0, VTIME 0).
termios terminalSettingsFor(const termios& present, const PortSettings& port);

}  // namespace rs422
