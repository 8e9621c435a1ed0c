// SPDX-License-Identifier: MIT
#include "support/scan_program.hpp"

#include "scan/scan_tool.hpp"

namespace rs422::testing {

int ScanProgram::run(std::vector<std::string> arguments) {
  const std::optional<Parsed> parsed = parse("--scan", std::move(arguments));
  // A refused command line ends here, before the scan tool is run.
  if (!parsed) return 2;
  ScanStreams streams;
  streams.out = [this](std::string_view text) { out += text; };
  streams.err = [this](std::string_view text) { err += text; };
  streams.progress = progress;
  streams.stopSignal = stopSignal;
  // The local time is startTime as it stands at each call; it does not follow the fake clock,
  // which is handed over separately.
  streams.now = [this] { return startTime; };
  return runScanTool(port, clock,
                     {parsed->commandLine.settings, parsed->devices, parsed->commandLine.scan},
                     streams, recorder);
}

}  // namespace rs422::testing
