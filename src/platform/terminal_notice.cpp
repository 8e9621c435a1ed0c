// SPDX-License-Identifier: MIT
#include "platform/terminal_notice.hpp"

#include <sstream>

#include "platform/console.hpp"

namespace rs422 {
namespace {

// The width must be at least 1: with 0 the loop that breaks long words would erase nothing and
// never end. smallTerminalNotice returns before the call for such sizes.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  const auto limit = static_cast<std::size_t>(width);
  while (words >> word) {
    // The 1 is the space before the word: at width 12, "needs" after "rs422test" would make 15, so
    // it starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // A word longer than the width is broken where the width ends.
    while (line.size() > limit) {
      lines.push_back(line.substr(0, limit));
      // The remainder stays open for the next word: at width 4, "rs422test" gives "rs42" and
      // "2tes" and leaves "t".
      line.erase(0, limit);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool terminalFitsForm(int columns, int rows) {
  return columns >= kColumns && rows >= kRows;
}

std::vector<std::string> smallTerminalNotice(int columns, int rows) {
  if (columns < 1 || rows < 1) return {};
  const std::string text = "rs422test needs a terminal of at least " + std::to_string(kColumns) +
                           " columns by " + std::to_string(kRows) + " rows; this one is " +
                           std::to_string(columns) + "x" + std::to_string(rows) +
                           ". Please enlarge it.";
  std::vector<std::string> lines = wrapWords(text, columns);
  // The first lines are kept and the end of the notice is dropped.
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace rs422
