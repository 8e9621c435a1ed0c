// SPDX-License-Identifier: MIT
#include "support/unattended_program.hpp"

#include <gtest/gtest.h>

namespace rs422::testing {

// EXPECT_TRUE records the failure without leaving the function, so a text that does not parse
// still gives the caller a default JsonValue.
JsonValue UnattendedProgram::summary() const {
  std::string error;
  std::optional<JsonValue> value = parseJson(out, &error);
  EXPECT_TRUE(value) << error << "\n" << out;
  return value.value_or(JsonValue{});
}

std::optional<UnattendedProgram::Parsed> UnattendedProgram::parse(
    std::string_view mode, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), std::string(mode));
  ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.error.empty()) {
    err += parsed.error + "\n";
    return std::nullopt;
  }
  Parsed result{std::move(parsed.commandLine), {}};
  for (int n = 1; n <= 4; ++n) {
    // COM1 goes to index 0 and COM4 to index 3; the lookup finds nothing, so variables set on the
    // test machine cannot change a path.
    result.devices[static_cast<std::size_t>(n - 1)] =
        portDevicePath(result.commandLine, n, [](const std::string&) { return std::nullopt; });
  }
  return result;
}

}  // namespace rs422::testing
