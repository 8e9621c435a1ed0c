// SPDX-License-Identifier: MIT
// The soak's bookkeeping: the simulator's own figures, the tool's counts, and whether they
// agree.
//
//   SimFigures           - the summary line of rs422sim's log, as numbers
//   parseSummary         - "summary: 30001 messages, ..." to SimFigures; nothing if malformed
//   initializationShare  - what the initialization exchanges of a log add to its summary
//   ToolCounts           - PASS, FAIL and NO RESPONSE as the form shows them at the end
//   compareCounts        - every way the tool's counts and the simulator's disagree
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs422::soak {

struct SimFigures {
  long messages = 0;
  long replies = 0;
  long errors = 0;
  long silent = 0;
  long dropped = 0;
  long garbled = 0;
  long late = 0;
  long skippedBytes = 0;
  long floodBytes = 0;
};

std::optional<SimFigures> parseSummary(std::string_view line);

// The messages, replies, drops and garbles of the initialization lines of `log` (one line
// per message received), so that the rest is the commands' share.
SimFigures initializationShare(std::string_view log);

struct ToolCounts {
  long passes = 0;
  long fails = 0;
  long noReplies = 0;
  long total() const { return passes + fails + noReplies; }
};

// Empty when everything adds up: `attempts` attempts in all, one command message each, a
// pass for every clean reply, a fail for every garbled or error reply, a missing reply for
// every drop and every late reply.
std::vector<std::string> compareCounts(const ToolCounts& tool, const SimFigures& summary,
                                       const SimFigures& initializations, long attempts);

}  // namespace rs422::soak
