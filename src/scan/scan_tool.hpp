// SPDX-License-Identifier: MIT
// rs422test --scan on a platform, the same on every system: the plan from the start settings
// and the command line, its longest time on standard error before it starts, the probes,
// and the table on standard output. No form is drawn, no key is read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "platform/serial_port.hpp"
#include "scan/scan_job.hpp"
#include "session/event_recorder.hpp"
#include "session/start_settings.hpp"

namespace rs422 {

struct ScanRequest {
  StartSettings settings;              // checked already: they start a session
  std::array<std::string, 4> devices;  // of COM1 to COM4, for the table
  ScanJob job;
};

struct ScanStreams {
  std::function<void(std::string_view)> out;  // the table
  std::function<void(std::string_view)> err;  // the progress line and what went wrong
  bool progress = false;                      // err is a terminal, no --quiet
  std::function<int()> columns;               // the width of err's terminal, 0 when not known
  std::function<int()> stopSignal;            // a termination signal noted, or 0
  LocalTimeSource now;
};

// The exit status: 0 when an address answered, 1 when none did, 3 when the port failed,
// 128 + the signal that stopped the scan.
int runScanTool(SerialPort& port, Clock& clock, const ScanRequest& request,
                const ScanStreams& streams, EventRecorder& recorder);

}  // namespace rs422
