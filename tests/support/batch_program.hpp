// SPDX-License-Identifier: MIT
// rs422test --batch whole, from its command line to its exit status, on the fake port and
// the fake clock, with standard output and standard error kept as texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_time.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_port.hpp"
#include "support/recorder_switch.hpp"

namespace rs422::testing {

struct BatchProgram {
  FakeClock clock;
  FakePort port{clock};
  RecorderSwitch recorder;
  bool progress = false;            // as if standard error were a terminal
  bool blockGlyphs = true;          // as under a UTF-8 locale
  std::function<int()> stopSignal;  // none unless a test sets one
  LocalTime startTime{2026, 12, 22, 10, 0, 0, 0, 0};
  std::string out;
  std::optional<std::string> outTrouble;  // standard output takes nothing, for this reason
  std::string err;
  std::string report;  // what --junit wrote

  // Parses `arguments` (--batch added first) and runs them; 2 for a refused command line,
  // whose line is then in `err`.
  int run(std::vector<std::string> arguments);
};

}  // namespace rs422::testing
