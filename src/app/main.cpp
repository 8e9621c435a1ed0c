// SPDX-License-Identifier: MIT
// rs422test: the bench tool for the RS-422 link of the 7K2T controller.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_start.hpp"
#include "platform/port_settings.hpp"
#include "platform/posix/batch_signals.hpp"
#include "platform/posix/local_time_now.hpp"
#include "platform/posix/locale_codeset.hpp"
#include "platform/posix/posix_serial_port.hpp"
#include "platform/posix/serial_device_list.hpp"
#include "platform/posix/standard_streams.hpp"
#include "platform/posix/stream_columns.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal.hpp"

namespace {

// Wires the POSIX port, clock and terminal into a ProgramSystem of callbacks and leaves the run to
// runProgram. The three devices are optionals in main, empty until their callback builds them, and
// the callbacks hold references to them, so they must outlive the call.
std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A program starts in the "C" locale, so the user's is set before the codeset is asked for.
bool blockGlyphsShow() {
  std::setlocale(LC_CTYPE, "");  // the character type only: numbers keep their decimal point
  return rs422::localeIsUtf8();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rs422;
  // Comes before any other open: a new file takes the lowest free descriptor, so a log or device
  // could otherwise land on 0, 1 or 2.
  openClosedStandardStreams();
  ignoreBrokenPipes();
  ProgramSystem system;
  system.portDevice = [](int n, const std::optional<std::string>& named) {
    return named ? *named : devicePathFor(n, environmentVariable);
  };
  system.deviceList = [] { return serialDeviceLines(listSerialDevices()); };
  system.localTimeNow = localTimeNow;
  std::optional<PosixSerialPort> port;
  std::optional<SystemClock> clock;
  std::optional<Terminal> terminal;
  system.port = [&port](const PortDevices& devices) -> SerialPort& {
    // The lambda keeps its own copy of the devices; ports count from 1, so COM3 reads devices[2].
    return port.emplace([devices](int n) { return devices[static_cast<std::size_t>(n - 1)]; });
  };
  system.clock = [&clock]() -> Clock& { return clock.emplace(); };
  // The terminal's waits for a key end on the port's received bytes too.
  system.terminal = [&terminal, &port]() -> FormTerminal& {
    TerminalSetup setup = TerminalSetup::fromEnvironment();
    // Looks at the port on each call, so the terminal can be set up with no port yet, when it gets
    // -1.
    setup.portDescriptor = [&port] { return port ? port->descriptor() : -1; };
    return terminal.emplace(std::move(setup));
  };
  system.installBatchSignals = installBatchSignals;
  system.batchStopSignal = batchStopSignal;
  system.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  system.errorColumns = [] { return columnsOf(STDERR_FILENO); };
  system.blockGlyphs = blockGlyphsShow;
  system.out = [](std::string_view text) { return writeStandard(stdout, text); };
  system.err = [](std::string_view text) { writeStandard(stderr, text); };
  return runProgram(std::vector<std::string>(argv + 1, argv + argc), system);
}
