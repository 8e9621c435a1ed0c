// SPDX-License-Identifier: MIT
// The present local time of the machine's wall clock, to the microsecond, with its offset.
#pragma once

#include "platform/local_time.hpp"

namespace rs422 {

LocalTime localTimeNow();

}  // namespace rs422
