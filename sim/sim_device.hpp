// SPDX-License-Identifier: MIT
// The device the simulator serves: a pseudo-terminal of its own or a real serial port.
//
//   openPseudoTerminal - a raw pty pair; the slave stays open here so that the master never
//                        sees a hang-up while the tool has the slave closed
//   openSerialDevice   - a serial port in raw mode with CLOCAL, the given rate, parity and
//                        data bits and one stop bit
//   closeDevice        - closes both descriptors
#pragma once

#include <string>

namespace rs422 {

struct SimDevice {
  int fd = -1;       // read and written by the simulator
  int heldFd = -1;   // the pty slave held open; -1 for a serial port
  std::string path;  // the path the tool opens
  bool pseudoTerminal = false;
};

// Both throw std::system_error.
SimDevice openPseudoTerminal();
SimDevice openSerialDevice(const std::string& path, int baud, char parity, int dataBits);

void closeDevice(SimDevice& device);

}  // namespace rs422
