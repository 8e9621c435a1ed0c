// SPDX-License-Identifier: MIT
// rs422test on Windows: the bench tool for the RS-422 link of the 7K2T controller, as a
// console program.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_start.hpp"
#include "platform/windows/batch_signals.hpp"
#include "platform/windows/com_port_list.hpp"
#include "platform/windows/com_port_names.hpp"
#include "platform/windows/console_columns.hpp"
#include "platform/windows/program_arguments.hpp"
#include "platform/windows/standard_streams.hpp"
#include "platform/windows/windows_clock.hpp"
#include "platform/windows/windows_console.hpp"
#include "platform/windows/windows_local_time.hpp"
#include "platform/windows/windows_serial_port.hpp"

// The arguments are read from the command line's UTF-16, once, as UTF-8: every text inside
// the program is UTF-8.
int main() {
  using namespace rs422;
  openClosedStandardHandles();
  ProgramSystem system;
  system.portDevice = [](int n, const std::optional<std::string>& named) {
    return windowsPortDevice(n, named, environmentVariable);
  };
  system.deviceList = listComPorts;
  system.localTimeNow = localTimeNow;
  SystemCommApi comm;
  std::optional<WindowsSerialPort> port;
  std::optional<WindowsClock> clock;
  std::optional<WindowsConsole> console;
  system.port = [&comm, &port](const PortDevices& devices) -> SerialPort& {
    return port.emplace(
        comm, [devices](int n) { return devices[static_cast<std::size_t>(n - 1)]; },
        SerialTimings{}, batchStopEvent());
  };
  system.clock = [&clock]() -> Clock& { return clock.emplace(); };
  // The console's waits for a key end on the port's received bytes too.
  system.terminal = [&console, &port]() -> FormTerminal& {
    return console.emplace([&port] { return port->receiveEvent(); });
  };
  system.installBatchSignals = installBatchSignals;
  system.batchStopSignal = batchStopSignal;
  system.batchEnded = batchSignalsEnded;
  system.errorIsTerminal = isConsole(STD_ERROR_HANDLE);
  system.errorColumns = [] { return consoleColumnsOf(GetStdHandle(STD_ERROR_HANDLE)); };
  system.blockGlyphs = blockGlyphsShown;
  system.out = [](std::string_view text) { return writeStandard(STD_OUTPUT_HANDLE, stdout, text); };
  system.err = [](std::string_view text) { writeStandard(STD_ERROR_HANDLE, stderr, text); };
  system.help = kWindowsHelp;
  return runProgram(argumentsOf(GetCommandLineW()), system);
}
