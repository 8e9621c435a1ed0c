// rs422test: the bench tool for the RS-422 link of the 7K2T controller.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/error_recovery.hpp"
#include "app/main_loop.hpp"
#include "platform/port_settings.hpp"
#include "platform/posix/posix_serial_port.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal.hpp"

namespace {

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main() {
  using namespace rs422;
  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 1;
  }
  PosixSerialPort port(
      [](int portNumber) { return devicePathFor(portNumber, environmentVariable); });
  SystemClock clock;
  Console console;
  SessionState session;
  NullRecorder noLog;
  Context ctx{session, console, *terminal, port, clock, *terminal, recoverFromError, noLog};
  resetSession(session);
  int status = 0;
  try {
    status = runMainLoop(ctx);
  } catch (const TerminationRequest& request) {
    status = 128 + request.signal;
  } catch (const std::exception& e) {
    port.closePort();
    terminal->restore();
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 2;
  }
  port.closePort();
  if (status == 0) {
    terminal->restoreCleared(14, 1);  // "X" leaves the screen cleared, yellow on blue
  } else {
    terminal->restore();
  }
  return status;
}
