// rs422test: the bench tool for the RS-422 link of the 7K2T controller.
#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/tool_run.hpp"
#include "batch/batch_tool.hpp"
#include "batch/report_file.hpp"
#include "log/json_lines_log.hpp"
#include "log/log_file.hpp"
#include "platform/posix/batch_signals.hpp"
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
    case ProgramAction::runBatch:
      break;
  }
  return std::nullopt;
}

void writeAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");  // the character type only: numbers keep their decimal point
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::optional<int> signalOf(int status) {
  return status > 128 ? std::optional<int>(status - 128) : std::nullopt;
}

// --batch: the exchanges without the form, on the same port and clock.
int runBatchMode(const rs422::CommandLine& commandLine, const std::array<std::string, 4>& devices,
                 rs422::JsonLinesLog* log, const std::function<void()>& logStart) {
  using namespace rs422;
  std::unique_ptr<ReportFile> report;
  if (commandLine.batch.junitPath) {
    std::string error;
    report = ReportFile::create(*commandLine.batch.junitPath, error);
    if (!report) return usageError("--junit " + error);
  }
  logStart();
  installBatchSignals();
  PosixSerialPort port([&devices](int n) { return devices[static_cast<std::size_t>(n - 1)]; });
  SystemClock clock;
  BatchStreams streams;
  streams.out = [](std::string_view text) { writeAll(stdout, text); };
  streams.err = [](std::string_view text) { writeAll(stderr, text); };
  streams.progress = !commandLine.batch.quiet && isatty(STDERR_FILENO) == 1;
  streams.blockGlyphs = localeIsUtf8();
  streams.stopSignal = batchStopSignal;
  streams.now = localTimeNow;
  if (report)
    streams.writeReport = [&report](std::string_view text) { return report->write(text); };
  NullRecorder noRecorder;
  int status = 1;
  try {
    status = runBatchTool({port, clock}, {commandLine.settings, devices, commandLine.batch},
                          streams, log ? static_cast<EventRecorder&>(*log) : noRecorder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rs422test: %s\n", e.what());
  }
  port.closePort();
  if (log) log->ended(status, signalOf(status));
  return status;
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

  std::array<std::string, 4> devices;
  for (int n = 1; n <= 4; ++n) {
    devices[static_cast<std::size_t>(n - 1)] = portDevicePath(commandLine, n, environmentVariable);
  }
  const auto logStart = [&] {
    if (!log) return;
    SessionState startValues;
    startSession(commandLine.settings, startValues);
    log->started(kProjectVersion, startValues, devices);
  };
  if (commandLine.action == ProgramAction::runBatch) {
    return runBatchMode(commandLine, devices, log ? &*log : nullptr, logStart);
  }

  std::optional<Terminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rs422test: %s\n", e.what());
    return 1;
  }
  PosixSerialPort port([&devices](int n) { return devices[static_cast<std::size_t>(n - 1)]; });
  SystemClock clock;
  Console console;
  logStart();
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
  if (log) log->ended(status, signalOf(status));
  return status;
}
