// SPDX-License-Identifier: MIT
#include "soak_tally.hpp"

#include <cstdio>
#include <sstream>

namespace rs422::soak {

namespace {

// Looks only at what follows the first " rx " in the line. The marks are compared as printable
// text, so "^D^B" is four characters, not two control bytes.
bool isInitialization(std::string_view line) {
  const std::size_t rx = line.find(" rx ");
  if (rx == std::string_view::npos) return false;
  const std::string_view message = line.substr(rx + 4);
  return message.starts_with("^D^B") || message.starts_with("*\\");
}

std::string mismatch(const char* what, long tool, long sim) {
  return std::string(what) + ": the tool shows " + std::to_string(tool) +
         ", the simulator's figures give " + std::to_string(sim);
}

}  // namespace

std::optional<SimFigures> parseSummary(std::string_view line) {
  SimFigures f;
  const std::string text(line);
  int consumed = 0;
  // The %n conversion is not counted in the result, so a full match gives 9, not 10. The result is
  // already 9 once the last number is read, even if " flood bytes" does not follow. In that case
  // consumed stays 0, and the length test turns the line down, as it does when text trails the
  // summary.
  const int fields =
      std::sscanf(text.c_str(),
                  "summary: %ld messages, %ld replies, %ld errors, %ld silent, %ld dropped, %ld "
                  "garbled, %ld late, %ld bytes skipped, %ld flood bytes%n",
                  &f.messages, &f.replies, &f.errors, &f.silent, &f.dropped, &f.garbled, &f.late,
                  &f.skippedBytes, &f.floodBytes, &consumed);
  if (fields != 9 || static_cast<std::size_t>(consumed) != text.size()) return std::nullopt;
  return f;
}

SimFigures initializationShare(std::string_view log) {
  SimFigures share;
  std::istringstream lines{std::string(log)};
  std::string line;
  while (std::getline(lines, line)) {
    // Only initialization lines count, so errors, late, skippedBytes and floodBytes stay zero in
    // the share.
    if (!isInitialization(line)) continue;
    ++share.messages;
    if (line.find(" -> silent") != std::string::npos) {
      ++share.silent;
    } else if (line.find(" -> dropped ") != std::string::npos) {
      ++share.dropped;
    } else {
      // A line marked neither silent nor dropped counts as answered. A garbled reply is still a
      // reply, so it adds to both figures.
      ++share.replies;
      if (line.find("garbled from") != std::string::npos) ++share.garbled;
    }
  }
  return share;
}

// Takes the initialization share off the summary, then runs each check on its own, so one run can
// report several problems. For example, 103 messages, 101 replies, 1 drop, 2 garbled, 3 errors and
// 4 late, less 3 initialization messages with 2 replies, leave 100 commands: 90 passes, 5 fails
// and 5 missing replies.
std::vector<std::string> compareCounts(const ToolCounts& tool, const SimFigures& summary,
                                       const SimFigures& init, long attempts) {
  std::vector<std::string> problems;
  const long commands = summary.messages - init.messages;
  const long dropped = summary.dropped - init.dropped;
  const long garbled = summary.garbled - init.garbled;
  // Replies include the garbled, error and late ones, so these come off to leave the clean
  // replies.
  const long clean = summary.replies - init.replies - garbled - summary.errors - summary.late;
  if (tool.total() != attempts) {
    problems.push_back(
        mismatch("PASS + FAIL + NO RESPONSE against the attempts", tool.total(), attempts));
  }
  if (commands != attempts) problems.push_back(mismatch("command messages", attempts, commands));
  if (tool.passes != clean)
    problems.push_back(mismatch("PASS (clean replies)", tool.passes, clean));
  if (tool.fails != garbled + summary.errors) {
    problems.push_back(
        mismatch("FAIL (garbled and error replies)", tool.fails, garbled + summary.errors));
  }
  if (tool.noReplies != dropped + summary.late) {
    problems.push_back(
        mismatch("NO RESPONSE (dropped and late replies)", tool.noReplies, dropped + summary.late));
  }
  if (summary.skippedBytes != 0) {
    problems.push_back("the simulator skipped " + std::to_string(summary.skippedBytes) +
                       " bytes that belonged to no message");
  }
  return problems;
}

}  // namespace rs422::soak
