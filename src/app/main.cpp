// rs422test: the bench tool for the RS-422 link of the 7K2T controller.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/tool_run.hpp"
#include "log/json_lines_log.hpp"
#include "log/log_file.hpp"
#include "platform/posix/local_time_now.hpp"
#include "platform/posix/posix_serial_port.hpp"
#include "platform/posix/serial_device_list.hpp"
#include "platform/posix/system_clock.hpp"
#include "platform/posix/terminal.hpp"
#include "project_version.hpp"

namespace {

constexpr int kUsageStatus = 2;

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int usageError(const std::string& line) {
  std::fprintf(stderr, "rs422test: %s (see --help)\n", line.c_str());
  return kUsageStatus;
}

// --help, --version and --list print and end; nothing else does.
std::optional<int> printedAndDone(const rs422::CommandLine& commandLine) {
  using rs422::ProgramAction;
  switch (commandLine.action) {
    case ProgramAction::showHelp:
      std::fputs(rs422::commandLineHelp().c_str(), stdout);
      return 0;
    case ProgramAction::showVersion:
      std::puts(rs422::versionLine().c_str());
      return 0;
    case ProgramAction::listDevices:
      std::fputs(rs422::serialDeviceLines(rs422::listSerialDevices()).c_str(), stdout);
      return 0;
    case ProgramAction::runForm:
      break;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rs422;
  const ParsedCommandLine parsed =
      parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return usageError(parsed.error);
  const CommandLine& commandLine = parsed.commandLine;
  if (const std::optional<int> status = printedAndDone(commandLine)) return *status;

  std::unique_ptr<LogFile> logFile;
  std::optional<JsonLinesLog> log;
  if (commandLine.logPath) {
    std::string error;
    logFile = LogFile::open(*commandLine.logPath, error);
    if (!logFile) return usageError("--log " + error);
    log.emplace([&logFile](std::string_view line) { return logFile->writeLine(line); },
                localTimeNow);
  }

  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 1;
  }
  std::array<std::string, 4> devices;
  for (int n = 1; n <= 4; ++n) {
    devices[static_cast<std::size_t>(n - 1)] = portDevicePath(commandLine, n, environmentVariable);
  }
  PosixSerialPort port([&devices](int n) { return devices[static_cast<std::size_t>(n - 1)]; });
  SystemClock clock;
  Console console;
  if (log) {
    SessionState startValues;
    startSession(commandLine.settings, startValues);
    log->started(kProjectVersion, startValues, devices);
  }
  int status = 0;
  try {
    status = runTool({console, *terminal, port, clock, *terminal},
                     {commandLine.settings, log ? &*log : nullptr});
  } catch (const std::exception& e) {
    port.closePort();
    terminal->restore();
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    if (log) log->ended(1, std::nullopt);
    return 1;
  }
  port.closePort();
  if (status == 0) {
    terminal->restoreCleared(14, 1);  // "X" leaves the screen cleared, yellow on blue
  } else {
    terminal->restore();
  }
  if (log) log->ended(status, status > 128 ? std::optional<int>(status - 128) : std::nullopt);
  return status;
}
