// SPDX-License-Identifier: MIT
// The progress line of a scan on a terminal: probes done of all, the link setting and the
// address of the last, the answers and the noise so far, and the time left when nothing
// more answers, drawn over itself with a carriage return after every probe, cut to the
// terminal's width (`columns`, 0 when not known: not cut).
//
//   after  - the bytes that draw the line after a probe
//   erase  - the bytes that blank the line drawn, so that what follows starts on it
#pragma once

#include <string>

#include "platform/redrawn_line.hpp"
#include "scan/scan_run.hpp"

namespace rs422 {

class ScanProgress {
 public:
  explicit ScanProgress(const ScanPlan& plan) : plan_(plan) {}

  std::string after(const ScanOutcome& outcome, int columns = 0);
  std::string erase(int columns = 0) const;

 private:
  const ScanPlan& plan_;
  RedrawnLine line_;
};

// A time of the scan, as "1:39:36".
std::string scanDurationText(double seconds);

}  // namespace rs422
