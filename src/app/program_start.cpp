// SPDX-License-Identifier: MIT
#include "app/program_start.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "app/command_line.hpp"
#include "app/file_uses.hpp"
#include "app/form_run.hpp"
#include "batch/report_file.hpp"
#include "log/csv_log.hpp"
#include "log/json_lines_log.hpp"
#include "log/log_file.hpp"
#include "log/whole_file.hpp"
#include "platform/shown_text.hpp"
#include "platform/termination.hpp"
#include "project_version.hpp"
#include "report/report_builder.hpp"
#include "report/report_page.hpp"
#include "report/report_recorder.hpp"
#include "scan/scan_tool.hpp"
#include "session/recorder_fan_out.hpp"

namespace rs422 {
namespace {

constexpr int kUsageStatus = 2;
constexpr int kTroubleStatus = 1;  // no terminal, or an unexpected exception

int usageError(const ProgramSystem& system, const std::string& line) {
  system.err("rs422test: " + shownText(line) + " (see --help)\n");
  return kUsageStatus;
}

void reportException(const ProgramSystem& system, const std::exception& e) {
  system.err("rs422test: " + shownText(e.what()) + "\n");
}

// What the run writes as it goes: the log of --log, the CSV file of --csv and the batch
// run's HTML report of --report, all told every event at once; their start waits for the
// devices.
struct RunLog {
  std::unique_ptr<LogFile> file;
  std::optional<JsonLinesLog> log;
  std::unique_ptr<WholeFile> csvFile;
  std::optional<CsvLog> csv;
  std::unique_ptr<ReportFile> reportFile;
  ReportBuilder reportBuilder;
  std::optional<ReportRecorder> report;
  RecorderFanOut all;

  EventRecorder* get() { return all.empty() ? nullptr : &all; }
};

class Run {
 public:
  Run(const CommandLine& commandLine, const ProgramSystem& system)
      : commandLine_(commandLine), system_(system) {}

  int start();

 private:
  std::optional<int> printedAndDone() const;
  std::optional<std::string> openLog();
  void logStart();
  void logEnd(int status);
  template <typename Streams>
  Streams startUnattended(bool quiet);
  int finishOutputs(int status, bool failsTheRun);
  int runForm();
  int runBatchMode();
  int runScanMode();

  const CommandLine& commandLine_;
  const ProgramSystem& system_;
  RunLog log_;
  PortDevices devices_;
};

// --help, --version and --list print and end; nothing else does.
std::optional<int> Run::printedAndDone() const {
  std::string text;
  switch (commandLine_.action) {
    case ProgramAction::showHelp:
      text = commandLineHelp(system_.help);
      break;
    case ProgramAction::showVersion:
      text = versionLine() + "\n";
      break;
    case ProgramAction::listDevices:
      text = system_.deviceList();
      break;
    case ProgramAction::runForm:
    case ProgramAction::runBatch:
    case ProgramAction::runScan:
      return std::nullopt;
  }
  if (const std::optional<std::string> trouble = system_.out(text)) {
    system_.err("rs422test: standard output: " + *trouble + "\n");
    return kTroubleStatus;
  }
  return 0;
}

// The option and the reason when a file named cannot be opened.
std::optional<std::string> Run::openLog() {
  std::string error;
  if (commandLine_.logPath) {
    log_.file = LogFile::open(*commandLine_.logPath, error);
    if (!log_.file) return "--log " + error;
    log_.log.emplace(
        [file = log_.file.get()](std::string_view line) { return file->writeLine(line); },
        system_.localTimeNow);
    log_.all.add(*log_.log);
  }
  if (commandLine_.csvPath) {
    log_.csvFile = WholeFile::create(*commandLine_.csvPath, error);
    if (!log_.csvFile) return "--csv " + error;
    log_.csv.emplace(
        [file = log_.csvFile.get()](std::string_view text) { return file->write(text); },
        system_.localTimeNow);
    log_.csv->writeHeader();
    log_.all.add(*log_.csv);
  }
  const std::optional<std::string>& reportPath = commandLine_.batch.reportPath;
  if (reportPath && commandLine_.action == ProgramAction::runBatch) {
    log_.reportFile = ReportFile::create(*reportPath, error);
    if (!log_.reportFile) return "--report " + error;
    log_.report.emplace(log_.reportBuilder, system_.localTimeNow,
                        commandLine_.logPath ? *commandLine_.logPath : "rs422test --batch");
    log_.all.add(*log_.report);
  }
  return std::nullopt;
}

void Run::logStart() {
  SessionState startValues;
  startSession(commandLine_.settings, startValues);
  if (log_.log) log_.log->started(kProjectVersion, startValues, devices_);
  if (log_.report) log_.report->started(kProjectVersion, startValues, devices_);
}

// The CSV file and the report made whole; one that cannot be is said on standard error and,
// where `failsTheRun`, turns a passing status into 1, as a JUnit report that cannot be
// written does. Then the log's end.
int Run::finishOutputs(int status, bool failsTheRun) {
  const std::optional<int> signal = status > 128 ? std::optional<int>(status - 128) : std::nullopt;
  std::vector<std::string> troubles;
  if (log_.csvFile) {
    if (std::optional<std::string> trouble = log_.csvFile->finish()) {
      troubles.push_back("--csv " + *trouble);
    }
  }
  if (log_.report) {
    log_.report->ended(status, signal);
    ReportSources sources;
    sources.logs = {commandLine_.logPath ? *commandLine_.logPath : "rs422test --batch"};
    sources.generator = versionLine();
    if (std::optional<std::string> trouble =
            log_.reportFile->write(reportPage(log_.reportBuilder.finish(), sources))) {
      troubles.push_back("--report " + *trouble);
    }
  }
  for (const std::string& trouble : troubles) {
    system_.err(shownText("rs422test: " + trouble) + "\n");
  }
  if (!troubles.empty() && failsTheRun && status == 0) status = kTroubleStatus;
  logEnd(status);
  return status;
}

void Run::logEnd(int status) {
  if (!log_.log) return;
  log_.log->ended(status, status > 128 ? std::optional<int>(status - 128) : std::nullopt);
}

int Run::start() {
  if (const std::optional<int> status = printedAndDone()) return *status;
  for (int n = 1; n <= 4; ++n) {
    const auto index = static_cast<std::size_t>(n - 1);
    devices_[index] = system_.portDevice(n, commandLine_.portDevices[index]);
  }
  if (const std::string refusal = fileUseRefusal(commandLine_, devices_); !refusal.empty()) {
    return usageError(system_, refusal);
  }
  if (const std::optional<std::string> error = openLog()) return usageError(system_, *error);
  switch (commandLine_.action) {
    case ProgramAction::runBatch:
      return runBatchMode();
    case ProgramAction::runScan:
      return runScanMode();
    default:
      return runForm();
  }
}

int Run::runForm() {
  SerialPort& port = system_.port(devices_);
  FormTerminal* terminal = nullptr;
  try {
    terminal = &system_.terminal();
  } catch (const std::exception& e) {
    reportException(system_, e);
    return kTroubleStatus;
  }
  Clock& clock = system_.clock();
  Console console;
  logStart();
  int status = 0;
  try {
    status = rs422::runForm({console, *terminal, port, clock, *terminal},
                            {commandLine_.settings, log_.get()});
  } catch (const std::exception& e) {
    port.closePort();
    terminal->restore();
    reportException(system_, e);
    return finishOutputs(kTroubleStatus, false);
  }
  port.closePort();
  if (status == 0) {
    terminal->restoreCleared(14, 1);  // "X" leaves the screen cleared, yellow on blue
  } else {
    terminal->restore();
  }
  return finishOutputs(status, false);
}

// The start of a run without the form (a batch run, a scan): the log's start line, the
// signals that stop it, and the streams it writes to.
template <typename Streams>
Streams Run::startUnattended(bool quiet) {
  logStart();
  system_.installBatchSignals();
  Streams streams;
  streams.out = system_.out;
  streams.err = system_.err;
  streams.progress = !quiet && system_.errorIsTerminal;
  streams.columns = system_.errorColumns;
  streams.stopSignal = system_.batchStopSignal;
  streams.now = system_.localTimeNow;
  return streams;
}

// --batch: the exchanges without the form, on the same port and clock.
int Run::runBatchMode() {
  const BatchJob& job = commandLine_.batch;
  std::unique_ptr<ReportFile> report;
  if (job.junitPath) {
    std::string error;
    report = ReportFile::create(*job.junitPath, error);
    if (!report) return usageError(system_, "--junit " + error);
  }
  BatchStreams streams = startUnattended<BatchStreams>(job.quiet);
  SerialPort& port = system_.port(devices_);
  Clock& clock = system_.clock();
  streams.blockGlyphs = system_.blockGlyphs();
  if (report) {
    streams.writeReport = [&report](std::string_view text) { return report->write(text); };
  }
  NullRecorder noRecorder;
  EventRecorder& recorder = log_.get() != nullptr ? *log_.get() : noRecorder;
  int status = kTroubleStatus;
  try {
    status = runBatchTool({port, clock}, {commandLine_.settings, devices_, job}, streams, recorder);
  } catch (const std::exception& e) {
    reportException(system_, e);
  }
  port.closePort();
  status = finishOutputs(status, true);
  if (log_.log) {
    // Only the end line can have stopped the log here: the run took every earlier notice.
    if (const std::string notice = log_.log->takeNotice(); !notice.empty()) {
      system_.err(shownText("rs422test: " + notice) + "\n");
      if (status == 0) status = kTroubleStatus;
    }
  }
  if (system_.batchEnded) system_.batchEnded();
  return status;
}

// --scan: probes without the form, on the same port and clock, stopped as a batch run is.
int Run::runScanMode() {
  const ScanStreams streams = startUnattended<ScanStreams>(commandLine_.scan.quiet);
  SerialPort& port = system_.port(devices_);
  Clock& clock = system_.clock();
  NullRecorder noRecorder;
  EventRecorder& recorder = log_.log ? static_cast<EventRecorder&>(*log_.log) : noRecorder;
  int status = kTroubleStatus;
  try {
    status = runScanTool(port, clock, {commandLine_.settings, devices_, commandLine_.scan}, streams,
                         recorder);
  } catch (const TerminationRequest& request) {
    status = kSignalStatusBase + request.signal;  // a second signal: at once
  } catch (const std::exception& e) {
    reportException(system_, e);
  }
  port.closePort();
  logEnd(status);
  if (system_.batchEnded) system_.batchEnded();
  return status;
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, const ProgramSystem& system) {
  try {
    const ParsedCommandLine parsed =
        parseCommandLine(arguments, system.blockGlyphs && system.blockGlyphs());
    if (!parsed.error.empty()) return usageError(system, parsed.error);
    Run run(parsed.commandLine, system);
    return run.start();
  } catch (const std::exception& e) {
    reportException(system, e);
    return kTroubleStatus;
  }
}

}  // namespace rs422
