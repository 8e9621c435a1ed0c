// SPDX-License-Identifier: MIT
// The command line of rs422test, read with CLI11. With no arguments the program is the form
// with its fixed start values; every argument is opt-in.
//
//   parseCommandLine  - the arguments (after the program name) to what the program does, or
//                       the one line that refuses them; --batch runs the exchanges without
//                       the form, --scan looks for the controller's address and link
//   commandLineHelp   - the usage that --help prints, with the system's own paragraphs
//   portDevicePath    - the device of COMn: the command line's or the config file's, else
//                       $RS422_COMn, else /dev/ttyS(n-1)
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/system_help.hpp"
#include "batch/batch_job.hpp"
#include "scan/scan_job.hpp"
#include "session/start_settings.hpp"

namespace rs422 {

enum class ProgramAction { runForm, runBatch, runScan, showHelp, showVersion, listDevices };

struct CommandLine {
  ProgramAction action = ProgramAction::runForm;
  StartSettings settings;  // checked: they start a session without a refusal
  std::array<std::optional<std::string>, 4> portDevices;
  std::optional<std::string> logPath;
  std::optional<std::string> csvPath;  // the form's or the batch run's exchanges as CSV
  std::optional<std::string> configPath;
  BatchJob batch;  // runBatch: the count, the minimum pass rate, the outputs
  ScanJob scan;    // runScan: the addresses, the link settings, the probe wait, the outputs
};

struct ParsedCommandLine {
  CommandLine commandLine;
  std::string error;  // empty when the arguments are good
};

// A value echoed in a refusal is cut with "…" after it when `utf8Locale`, else "...".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   bool utf8Locale = false);

std::string commandLineHelp(const SystemHelp& help = kPosixHelp);
// "rs422test 1.0.0"
std::string versionLine();

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::string portDevicePath(const CommandLine& commandLine, int portNumber,
                           const EnvironmentLookup& environment);

}  // namespace rs422
