// SPDX-License-Identifier: MIT
// What the command line asks of a scan, and the exit statuses of one.
#pragma once

#include <vector>

namespace rs422 {

inline constexpr float kDefaultProbeWaitSeconds = 0.5F;

struct ScanJob {
  std::vector<int> addresses;  // in order; the command line fills in the default
  bool links = false;          // --scan-links: every link setting, the given ones first
  float probeWaitSeconds = kDefaultProbeWaitSeconds;
  bool first = false;  // stop at the first answer
  bool json = false;   // the table as one JSON object
  bool quiet = false;  // no progress line
};

inline constexpr int kScanFound = 0;         // an address answered
inline constexpr int kScanNothing = 1;       // none did
inline constexpr int kScanLinkFailed = 3;    // the port could not be opened, or failed
inline constexpr int kScanSignalBase = 128;  // 128 + the signal that stopped the scan

}  // namespace rs422
