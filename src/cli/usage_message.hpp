// SPDX-License-Identifier: MIT
// The one line that a refused command line gets: the argument and the reason. CLI11's own
// words where they name the argument, plainer ones where they do not.
//
//   usageMessage     - the line for an error that CLI11 raised
//   leftOverMessage  - the line for the first argument that no option took, or empty
#pragma once

#include <string>
#include <vector>

namespace CLI {
class ParseError;
}

namespace rs422 {

std::string usageMessage(const CLI::ParseError& error);
std::string leftOverMessage(const std::vector<std::string>& remaining, bool utf8Locale = false);

}  // namespace rs422
