// SPDX-License-Identifier: MIT
// The program's spine: the screen set-up and the main loop that dispatches the command keys.
#pragma once

#include <string>

#include "session/context.hpp"

namespace rs422 {

void setUpScreen(Context& ctx);
// Polls the keyboard and dispatches keys until "X"; returns the exit status. Its beginning
// is the restart point to which a failure unwinds.
int runMainLoop(Context& ctx);

}  // namespace rs422
