// SPDX-License-Identifier: MIT
// The simulator's command line: the input split at zero bytes into arguments. Every command
// line is either refused with a reason that holds no control code, whatever the arguments
// held, or gives options inside their ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_arguments.hpp"
#include "fuzz_check.hpp"
#include "sim_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = argumentsOf(data, size);
  const rs422::ParsedOptions parsed = rs422::parseOptions(arguments);
  if (!parsed.error.empty()) {
    for (char c : parsed.error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != '\x7F');
    return 0;
  }
  const rs422::SimOptions& o = parsed.options;
  FUZZ_CHECK(o.address.size() == 2);
  FUZZ_CHECK(o.parity == 'N' || o.parity == 'O' || o.parity == 'E');
  FUZZ_CHECK(o.dataBits == 7 || o.dataBits == 8);
  FUZZ_CHECK(o.faults.dropPercent >= 0.0 && o.faults.dropPercent <= 100.0);
  FUZZ_CHECK(o.faults.garblePercent >= 0.0 && o.faults.garblePercent <= 100.0);
  FUZZ_CHECK(o.floodBytes >= 0);
  FUZZ_CHECK(o.protocol >= 0 && o.protocol <= 2);
  for (const auto& [mnemonic, text] : o.values) FUZZ_CHECK(text.size() <= 8);
  return 0;
}
