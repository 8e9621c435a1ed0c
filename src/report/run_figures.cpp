// SPDX-License-Identifier: MIT
#include "report/run_figures.hpp"

namespace rs422 {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so a negative year is shifted first: -1 gives -400 / 400 =
  // -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // The first term is the days before the month, counted from March: July is 4, and (153 * 4 + 2)
  // / 5 = 122 = 31 + 30 + 31 + 30.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
  // which gives day 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

double localMilliseconds(const LocalTime& t) {
  const std::int64_t days =
      daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  const std::int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return static_cast<double>(seconds) * 1000.0 + t.microsecond / 1000.0;
}

double millisecondsAtOffset(const LocalTime& time, int utcOffsetSeconds) {
  // A time of 12:00 at offset 3600 becomes 13:00 at offset 7200, as 3600 s are added.
  return localMilliseconds(time) + (utcOffsetSeconds - time.utcOffsetSeconds) * 1000.0;
}

const char* runKindName(RunKind kind) {
  switch (kind) {
    case RunKind::batch:
      return "batch run";
    case RunKind::repeat:
      return "repeated test";
    case RunKind::single:
      break;
  }
  return "single tests";
}

}  // namespace rs422
