// SPDX-License-Identifier: MIT
#include "support/scan_program.hpp"

#include "app/command_line.hpp"
#include "scan/scan_tool.hpp"

namespace rs422::testing {

int ScanProgram::run(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--scan");
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.error.empty()) {
    err += parsed.error + "\n";
    return 2;
  }
  const CommandLine& commandLine = parsed.commandLine;
  std::array<std::string, 4> devices;
  for (int n = 1; n <= 4; ++n) {
    devices[static_cast<std::size_t>(n - 1)] =
        portDevicePath(commandLine, n, [](const std::string&) { return std::nullopt; });
  }
  ScanStreams streams;
  streams.out = [this](std::string_view text) { out += text; };
  streams.err = [this](std::string_view text) { err += text; };
  streams.progress = progress;
  streams.stopSignal = stopSignal;
  streams.now = [this] { return startTime; };
  return runScanTool(port, clock, {commandLine.settings, devices, commandLine.scan}, streams,
                     recorder);
}

}  // namespace rs422::testing
