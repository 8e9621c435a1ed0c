// SPDX-License-Identifier: MIT
// The present local time of a Windows machine, to the microsecond, with its offset from UTC.
//
//   localTimeOf   - the local time of a moment of the system's clock (`utcTicks`, 100 ns
//                   since 1601 in UTC) where local time is `utcOffsetSeconds` ahead of UTC
//   localTimeNow  - now, at the finest the system gives (the precise clock of Windows 8 and
//                   later, else its ordinary one), with the time zone's offset at this moment
#pragma once

#include <cstdint>

#include "platform/local_time.hpp"

namespace rs422 {

LocalTime localTimeOf(std::uint64_t utcTicks, int utcOffsetSeconds);
LocalTime localTimeNow();

}  // namespace rs422
