// SPDX-License-Identifier: MIT
#include "support/batch_program.hpp"

#include "batch/batch_tool.hpp"

namespace rs422::testing {

// Runs a whole batch command in memory: parse gets the arguments with --batch, the streams append
// to this object's strings and report its fixed start time, and the tool's exit status comes back,
// or 2 when parsing refuses.
int BatchProgram::run(std::vector<std::string> arguments) {
  const std::optional<Parsed> parsed = parse("--batch", std::move(arguments));
  if (!parsed) return 2;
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
  // Without a report path writeReport stays empty; with one, a later write replaces `report`.
  if (parsed->commandLine.batch.junitPath) {
    streams.writeReport = [this](std::string_view text) -> std::optional<std::string> {
      report = text;
      return std::nullopt;
    };
  }
  return runBatchTool({port, clock},
                      {parsed->commandLine.settings, parsed->devices, parsed->commandLine.batch},
                      streams, recorder);
}

}  // namespace rs422::testing
