// SPDX-License-Identifier: MIT
// A local time in ISO 8601 with microseconds and its offset: 2026-12-22T18:20:19.123456+01:00.
#pragma once

#include <string>

#include "platform/local_time.hpp"

namespace rs422 {

std::string isoTime(const LocalTime& time);

}  // namespace rs422
