// SPDX-License-Identifier: MIT
#include "support/batch_program.hpp"

#include "app/command_line.hpp"
#include "batch/batch_tool.hpp"

namespace rs422::testing {

int BatchProgram::run(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--batch");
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
  BatchStreams streams;
  streams.out = [this](std::string_view text) -> std::optional<std::string> {
    if (outTrouble) return outTrouble;
    out += text;
    return std::nullopt;
  };
  streams.err = [this](std::string_view text) { err += text; };
  streams.progress = progress;
  streams.blockGlyphs = blockGlyphs;
  streams.stopSignal = stopSignal;
  streams.now = [this] { return startTime; };
  if (commandLine.batch.junitPath) {
    streams.writeReport = [this](std::string_view text) -> std::optional<std::string> {
      report = text;
      return std::nullopt;
    };
  }
  return runBatchTool({port, clock}, {commandLine.settings, devices, commandLine.batch}, streams,
                      recorder);
}

}  // namespace rs422::testing
