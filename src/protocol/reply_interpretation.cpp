// SPDX-License-Identifier: MIT
#include "protocol/reply_interpretation.hpp"

#include <array>
#include <utility>

#include "protocol/message_framing.hpp"

namespace rs422 {

namespace {

// Takes the two-character code from its fixed place in an error reply and turns it into words by a
// linear search of this table. An empty result means that nothing was found at either step, so a
// reply cut off before its code looks like one without an error marker.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kReplyErrors{{
    {"01", "Invalid command"},
    {"02", "Invalid read parameter"},
    {"03", "Invalid write parameter"},
    {"04", "Too many characters in buffer"},
    {"05", "Invalid decimal point position"},
    {"06", "Invalid change paramerter"},
    {"07", "No sign in change command"},
    {"08", "I/P not within controllers span"},
    {"09", ""},
    {"10", "Non numeric character entered"},
    {"11", "Invalid set parameter"},
    {"12", "Invalid format for AUT/MAN"},
    {"13", "Invalid format for LOC/REM"},
    {"14", "Output cannot be changed"},
    {"15", "Received block check error"},
    {"16", "No STX in complex format"},
    {"17", "Received parity check error"},
    {"18", "Overrun or framing error"},
    {"19", "Multiple read error"},
    {"20", "No data in Write/Change command"},
    {"21", "More than 1 Decimal point"},
    {"22", "No data after decimal point"},
    {"23", "More than 5 characters in data"},
}};

// Characters `first` and `first + 1` (counted from 1) that exist.
std::string charactersAt(std::string_view text, std::size_t first) {
  // This test comes first because substr throws when its start lies beyond the end. A text that
  // ends early gives one character: "?123" from 4 gives "3".
  if (text.size() < first) return {};
  return std::string(text.substr(first - 1, 2));
}

}  // namespace

std::string_view replyErrorWords(std::string_view code) {
  for (const auto& [entry, words] : kReplyErrors) {
    // The match is exact, so "1" does not find "01".
    if (entry == code) return words;
  }
  return {};
}

std::string replyErrorCodeOf(std::int16_t protocolNumber, std::string_view reply) {
  if (protocolNumber == 1) {
    // The marker leads and the code is the fourth and fifth characters: "?AB05" gives "05".
    if (!reply.empty() && reply[0] == '?') return charactersAt(reply, 4);
  } else {
    // Here the marker follows the code: "AB05" and NAK give "05". The size test guards the index.
    if (reply.size() >= 5 && reply[4] == kNak) return charactersAt(reply, 3);
  }
  return {};
}

}  // namespace rs422
