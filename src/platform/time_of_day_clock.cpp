// SPDX-License-Identifier: MIT
#include "platform/time_of_day_clock.hpp"

#include <cmath>
#include <utility>

namespace rs422 {

namespace {

constexpr double kDay = kSecondsPerDay;

// The time of day in [0, 86400) as the clock shows it: single precision, and 0 where
// rounding would show the end of the day.
float shown(double secondsOfDay) {
  const auto value = static_cast<float>(secondsOfDay);
  return value < kSecondsPerDay ? value : 0.0F;
}

// The smallest time of day that `shown` turns into `reading` or more: conversion rounds to
// the nearest float, so that is the midpoint below it, or just above it where the tie
// rounds down to the even neighbour.
double lowestShowing(float reading) {
  if (reading <= 0.0F) return 0.0;
  const float below = std::nextafter(reading, 0.0F);
  const double midpoint = (static_cast<double>(below) + static_cast<double>(reading)) / 2.0;
  if (static_cast<float>(midpoint) >= reading) return midpoint;
  return std::nextafter(midpoint, static_cast<double>(kSecondsPerDay));
}

double ofDay(double seconds) {
  const double reduced = std::fmod(seconds, kDay);
  return reduced < 0.0 ? reduced + kDay : reduced;
}

}  // namespace

TimeOfDayClock::TimeOfDayClock(ClockSources sources)
    : sources_(std::move(sources)),
      offset_(sources_.wallSecondsSinceMidnight() - sources_.monotonicSeconds()) {}

float TimeOfDayClock::secondsSinceMidnight() {
  return shown(ofDay(sources_.monotonicSeconds() + offset_));
}

double TimeOfDayClock::monotonicSeconds() {
  return sources_.monotonicSeconds();
}

double TimeOfDayClock::secondsUntilReading(float target) {
  const double now = sources_.monotonicSeconds() + offset_;
  const double midnight = now - ofDay(now);
  // A target below the present reading lies after the next midnight.
  const double day = target < shown(ofDay(now)) ? midnight + kDay : midnight;
  // A nanosecond over, so that the rounding of the sum cannot land just short of it.
  const double at = day + lowestShowing(target) + 1e-9;
  return at > now ? at - now : 0.0;
}

void TimeOfDayClock::sleepFor(double seconds) {
  if (seconds > 0.0) sources_.sleep(seconds);
}

}  // namespace rs422
