// SPDX-License-Identifier: MIT
#include "app/form_run.hpp"

#include "app/error_recovery.hpp"
#include "app/main_loop.hpp"
#include "platform/termination.hpp"

namespace rs422 {

// Builds the session and its context for one run, with a recorder that is never null, and applies
// the start settings before the main loop runs; a termination request becomes the exit status, so
// signal 15 returns 143.
int runForm(const Platform& platform, const RunOptions& options) {
  SessionState session;
  NullRecorder noRecorder;
  EventRecorder& recorder = options.recorder != nullptr ? *options.recorder : noRecorder;
  Context ctx{session,        platform.console, platform.keyboard, platform.port,
              platform.clock, platform.display, recoverFromError,  recorder};
  startSession(options.startSettings, session);
  try {
    return runMainLoop(ctx);
  } catch (const TerminationRequest& request) {
    return 128 + request.signal;
  }
}

}  // namespace rs422
