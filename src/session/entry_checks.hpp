// SPDX-License-Identifier: MIT
// The tests that a typed address, data value or expected data must pass, as pure functions:
// the editors use them on every entry, the command line on its start values.
//
//   checkAddress       - a number from 1 to 99 in at most 2 characters; 1 character gets a "0"
//   checkDataValue     - "0", or a number other than 0 and not above 99999, in at most 5
//   checkExpectedData  - at most 8 characters, upper-cased
#pragma once

#include <cstddef>

#include "session/session_state.hpp"

namespace rs422 {

inline constexpr std::size_t kLongestAddress = 2;
inline constexpr std::size_t kLongestDataValue = 5;
inline constexpr std::size_t kLongestExpectedData = 8;

enum class EntryVerdict { accepted, tooLong, outOfRange };

struct CheckedEntry {
  EntryVerdict verdict;
  // Accepted: the text to store. Refused: the text as it was tested, leading spaces removed.
  Text text;
};

CheckedEntry checkAddress(Text typed);
CheckedEntry checkDataValue(Text typed);
CheckedEntry checkExpectedData(Text typed);

}  // namespace rs422
