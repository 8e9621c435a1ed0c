// SPDX-License-Identifier: MIT
// The summary of a batch run as text for standard output: the settings and the device, the
// counts, the controller's error replies by code, the pass rate against its minimum, the
// response times and their histogram. Every line fits 80 columns but a device path that is
// longer; bytes outside printable ASCII are written <hh>.
#pragma once

#include <string>

#include "batch/batch_report.hpp"

namespace rs422 {

std::string summaryText(const BatchReport& report, bool blockGlyphs);

// "read WH" or "write SP +100": the command as the settings make it.
std::string commandWords(const SessionState& session);

}  // namespace rs422
