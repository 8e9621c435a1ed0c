// SPDX-License-Identifier: MIT
// The one handler of platform failures: tells the user, then retries or restarts.
#pragma once

#include "session/context.hpp"

namespace rs422 {

// Returns for a device I/O error, so that the failed operation is performed again; every
// other failure ends in RestartRequest.
void recoverFromError(Context& ctx, const PlatformFailure& failure);

}  // namespace rs422
