// SPDX-License-Identifier: MIT
// What the test programs need to start and end programs of their own.
//
//   argumentPointers  - an argv for exec: pointers into `texts`, then a null
//   reapOrKill        - waits for a child, killing it when it has not ended within `limit`
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace rs422::testing {

std::vector<char*> argumentPointers(std::vector<std::string>& texts);
void reapOrKill(pid_t pid, std::chrono::milliseconds limit);

}  // namespace rs422::testing
