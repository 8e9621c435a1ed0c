// SPDX-License-Identifier: MIT
// What a scan tells at its end: the table of answers and the noise, as text or as one JSON
// object. Where several link settings answer at one address, each is listed, and the first
// in the order probed is marked as the one to use.
//
//   endingWords  - "completed", "stopped at the first answer", "stopped by signal 2",
//                  "link failed: Device unavailable (68): /dev/ttyUSB0: reason"
//   scanText     - the summary and its two tables
//   scanJson     - the same as one JSON object
#pragma once

#include <string>

#include "scan/scan_run.hpp"

namespace rs422 {

struct ScanReport {
  const ScanPlan& plan;
  const ScanOutcome& outcome;
  std::string port;       // "COM1"
  std::string device;     // the path that port opens
  std::string startTime;  // ISO 8601 with the offset, as the log writes it; empty if unknown
  int status = 0;
};

std::string scanEndingWords(const ScanOutcome& outcome);
std::string scanText(const ScanReport& report);
std::string scanJson(const ScanReport& report);

// Whether `probe` is the first answer of its address among the finds.
bool isTheOneToUse(const ScanOutcome& outcome, const Probe& probe);

}  // namespace rs422
