// SPDX-License-Identifier: MIT
// A termination signal (SIGTERM, SIGHUP, SIGINT) noticed by a platform operation: thrown
// from a wait so that the program unwinds, restores the terminal and exits 128 + signal.
#pragma once

namespace rs422 {

struct TerminationRequest {
  int signal;
};

}  // namespace rs422
