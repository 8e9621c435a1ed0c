// SPDX-License-Identifier: MIT
// The JUnit XML report of a batch run, as CI servers read it: one suite with one test case,
// the run. The case fails when the pass rate is below its minimum and is in error when the
// link failed or a signal stopped the run; the figures are the suite's properties and the
// text summary its output.
#pragma once

#include <string>

#include "batch/batch_report.hpp"

namespace rs422 {

// `timestamp` is the local start time, "2026-12-22T19:06:46".
std::string junitReport(const BatchReport& report, const std::string& timestamp);

}  // namespace rs422
