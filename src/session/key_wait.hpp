// SPDX-License-Identifier: MIT
// Waiting for the keyboard without spending the processor.
#pragma once

#include <string>

#include "session/context.hpp"

namespace rs422 {

// Shows the screen, then sleeps until input arrives; while the port is open its received
// bytes are moved into the receive queue first (a failure goes to the handler).
void idleUntilInput(Context& ctx);

// The next key, waiting as long as it takes; the port is served meanwhile.
std::string waitForKey(Context& ctx);

// The next key, touching nothing but the screen and the keyboard.
std::string waitForKeyOnly(Context& ctx);

}  // namespace rs422
