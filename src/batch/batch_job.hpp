// SPDX-License-Identifier: MIT
// What the command line asks of a batch run, and the exit statuses of one.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "link/pass_rate.hpp"

namespace rs422 {

// Counts are carried in 64 bits and written as signed JSON integers.
inline constexpr std::uint64_t kMostBatchAttempts =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

inline constexpr int kDefaultInitTries = 3;
inline constexpr int kMostInitTries = 1000;

struct BatchJob {
  std::uint64_t count = 1;            // 1 to kMostBatchAttempts
  int initTries = kDefaultInitTries;  // initialization messages sent at most to go on-line
  float lateGraceSeconds = 1.0F;      // listened to after a missing reply, for a late one
  PassRateMinimum minimum;
  bool json = false;   // the summary as one JSON object
  bool quiet = false;  // no progress line
  std::optional<std::string> junitPath;
  std::optional<std::string> reportPath;   // the run's HTML report
  std::optional<double> reconnectSeconds;  // how long an outage of the link may last
};

inline constexpr int kBatchPassed = 0;         // the pass rate reached its minimum
inline constexpr int kBatchBelowMinimum = 1;   // it did not
inline constexpr int kBatchLinkFailed = 3;     // the port failed, or no answer to going on-line
inline constexpr int kSignalStatusBase = 128;  // 128 + the signal that stopped the run

}  // namespace rs422
