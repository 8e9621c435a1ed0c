// SPDX-License-Identifier: MIT
// The signals of a batch run, which has no terminal. The first SIGINT, SIGTERM or SIGHUP
// is only noted, and the run ends after the exchange in flight; from then on the three take
// their default action, so that a second one ends the program at once. A signal that was
// ignored at start (nohup, a job started in the background) stays ignored. The waits of
// the port and the clock go on through a noted signal: they end early only for the
// terminal's own termination flag, which a batch run never sets.
//
//   installBatchSignals - installs the handlers
//   batchStopSignal     - the signal noted, or 0
#pragma once

namespace rs422 {

void installBatchSignals();
int batchStopSignal();

}  // namespace rs422
