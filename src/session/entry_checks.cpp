// SPDX-License-Identifier: MIT
#include "session/entry_checks.hpp"

#include <utility>

#include "session/number_from_text.hpp"

namespace rs422 {

namespace {

// Checks typed entries without touching the session: each check takes the text by value, tidies it
// and returns it with a verdict. Length is tested before range, so an address of "100" is too
// long, not out of range.
void removeLeadingSpaces(Text& text) {
  // A text of spaces only has no such position; the erase then runs to the end and leaves it
  // empty.
  text.erase(0, text.find_first_not_of(' '));
}

}  // namespace

CheckedEntry checkAddress(Text typed) {
  const float number = numberFromText(typed);
  removeLeadingSpaces(typed);
  if (typed.size() > kLongestAddress) return {EntryVerdict::tooLong, std::move(typed)};
  // Written as a negated range so that a NaN, which fails every comparison, would be refused as
  // well.
  if (!(number >= 1.0F && number <= 99.0F)) return {EntryVerdict::outOfRange, std::move(typed)};
  if (typed.size() == 1) typed = "0" + typed;
  return {EntryVerdict::accepted, std::move(typed)};
}

CheckedEntry checkDataValue(Text typed) {
  // The 1 added only carries "0" past the zero test below; the text returned stays "0". It is
  // compared before the spaces are removed, so " 0" does not qualify.
  float number = numberFromText(typed);
  // "0" is the one way to enter zero: every other text whose number is 0 is refused.
  if (typed == "0") number += 1.0F;
  removeLeadingSpaces(typed);
  if (typed.size() > kLongestDataValue) return {EntryVerdict::tooLong, std::move(typed)};
  if (!(number <= 99999.0F) || number == 0.0F) return {EntryVerdict::outOfRange, std::move(typed)};
  return {EntryVerdict::accepted, std::move(typed)};
}

CheckedEntry checkExpectedData(Text typed) {
  // Leading spaces go first and do not count towards the 8 characters.
  removeLeadingSpaces(typed);
  typed = upperCased(std::move(typed));
  if (typed.size() > kLongestExpectedData) return {EntryVerdict::tooLong, std::move(typed)};
  return {EntryVerdict::accepted, std::move(typed)};
}

}  // namespace rs422
