// SPDX-License-Identifier: MIT
// The COM ports of this machine, found in the registry and the device manager's Ports class
// without opening any: opening a serial port raises its modem lines, which a connected
// controller may act on.
//
//   readSerialComm   - the ports that their drivers registered, the kernel's device and the
//                      port's name (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM)
//   readPortsClass   - the present devices of the Ports class (SetupAPI): the port's name,
//                      its friendly name and the driver's service
//   comPortsOf       - the two merged: every registered port, and every COM port of the class,
//                      once, in the order a person counts them
//   comPortLines     - one line a port: name, friendly name, driver, kernel device ("-" for
//                      what the system did not say, "?" for a control code)
//   listComPorts     - all of it on this machine
#pragma once

#include <string>
#include <vector>

namespace rs422 {

struct RegisteredPort {
  std::string kernelDevice;  // \Device\Serial0, \Device\VCP0
  std::string name;          // COM3
};

struct PortsClassDevice {
  std::string name;          // COM3; LPT1 for a printer port
  std::string friendlyName;  // USB Serial Port (COM3)
  std::string service;       // FTDIBUS, Serial, usbser
};

struct ComPort {
  std::string name;
  std::string friendlyName;
  std::string service;
  std::string kernelDevice;
};

std::vector<RegisteredPort> readSerialComm();
std::vector<PortsClassDevice> readPortsClass();
std::vector<ComPort> comPortsOf(const std::vector<RegisteredPort>& registered,
                                const std::vector<PortsClassDevice>& devices);
std::string comPortLines(const std::vector<ComPort>& ports);
std::string listComPorts();

}  // namespace rs422
