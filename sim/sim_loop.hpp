// SPDX-License-Identifier: MIT
// The simulator's one loop: waits in poll() for received bytes or the next output due,
// answers every message framed, and sends the scheduled output paced at the line's rate.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "exchange_log.hpp"
#include "sim_device.hpp"
#include "sim_options.hpp"

namespace rs422 {

struct LoopResult {
  SimCounters counters;
  std::string failure;  // why the device could no longer be served; empty after a stop
};

// Runs until `stopRequested` returns true (asked at least every 100 ms) or a serial port
// fails. A pseudo-terminal whose slave is closed is waited on, not given up.
LoopResult runSimulator(const SimOptions& options, const SimDevice& device, std::ostream& log,
                        const std::function<bool()>& stopRequested);

}  // namespace rs422
