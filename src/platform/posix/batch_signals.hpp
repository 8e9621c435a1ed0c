// SPDX-License-Identifier: MIT
// The signals of a batch run, which has no terminal. The first SIGINT, SIGTERM or SIGHUP
// is only noted, and the run ends after the exchange in flight. A second one ends the wait
// in flight at once, as the terminal's termination flag does, so that the run unwinds and
// still writes its reports and the log's end; from then on the three take their default
// action. A signal that was ignored at start (nohup, a job started in the background) stays
// ignored.
//
//   installBatchSignals - installs the handlers
//   batchStopSignal     - the signal noted, or 0
#pragma once

namespace rs422 {

void installBatchSignals();
int batchStopSignal();

}  // namespace rs422
