// rs422test on Windows: the bench tool for the RS-422 link of the 7K2T controller, as a
// console program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/tool_run.hpp"
#include "platform/windows/com_port_names.hpp"
#include "platform/windows/windows_clock.hpp"
#include "platform/windows/windows_console.hpp"
#include "platform/windows/windows_serial_port.hpp"

namespace {

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main() {
  using namespace rs422;
  SystemCommApi comm;
  WindowsSerialPort port(
      comm, [](int portNumber) { return windowsDevicePathFor(portNumber, environmentVariable); });
  std::optional<WindowsConsole> console;
  try {
    console.emplace([&port] { return port.receiveEvent(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 1;
  }
  WindowsClock clock;
  Console model;
  int status = 0;
  try {
    status = runTool({model, *console, port, clock, *console});
  } catch (const std::exception& e) {
    port.closePort();
    console->restore();
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 2;
  }
  port.closePort();
  if (status == 0) {
    console->restoreCleared(14, 1);  // "X" leaves the screen cleared, yellow on blue
  } else {
    console->restore();
  }
  return status;
}
