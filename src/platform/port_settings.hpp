// SPDX-License-Identifier: MIT
// The port settings "COM1:9600,N,8,1,RS,LF" and the device that each port name opens.
//
//   parsePortSettings  - the settings of a text, or PlatformFailure badPortSettings
//   comNumberOf        - n for the port name COMn (any case), n from 1 to 4; 0 for any other
//   deviceOfPort       - of the devices of COM1 to COM4, the one a port name opens; empty
//                        for a name that is none of them
//   devicePathFor      - the POSIX device behind COMn
//   wireBytes          - what goes on the wire for a text sent: a line feed after every
//                        carriage return when the settings have LF
//   wireSeconds        - how long `bytes` characters take on the wire at the settings' rate
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

struct PortSettings {
  int portNumber = 1;                // COM1..COM4
  int baudRate = 9600;               // bits per second
  char parity = 'N';                 // 'N', 'O' or 'E'
  int dataBits = 8;                  // 7 or 8
  int stopBits = 1;                  // 1 or 2
  bool requestToSendOff = false;     // RS
  bool lineFeedAfterReturn = false;  // LF
};

// Throws PlatformFailure badPortSettings for a name, rate or option not accepted, or for
// 8 data bits with a parity.
PortSettings parsePortSettings(const std::string& text);

int comNumberOf(std::string_view name);
std::string deviceOfPort(const std::array<std::string, 4>& devices, std::string_view name);

// The device behind COMn: $RS422_COMn when set and not empty, else /dev/ttyS(n-1).
// `environment` looks a variable up (std::getenv in the program).
std::string devicePathFor(
    int portNumber,
    const std::function<std::optional<std::string>(const std::string&)>& environment);

std::string wireBytes(const std::string& text, const PortSettings& settings);
double wireSeconds(std::size_t bytes, const PortSettings& settings);

}  // namespace rs422
