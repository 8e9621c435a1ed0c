// SPDX-License-Identifier: MIT
// What the benchmarks measure of a process, and rs422test on a pseudo-terminal.
//
//   ToolOnPty       - rs422test (or the program RS422BENCH_TOOL names) at 80x25
//   cpuSeconds      - processor time of a process so far, from /proc/PID/schedstat or stat
//   wakeUps         - the times a process was put on a processor so far: its voluntary and
//                     involuntary context switches
//   peakResidentKb  - VmHWM of a process, from /proc/PID/status
#pragma once

#include <sys/types.h>

#include <string>

#include "support/program_on_pty.hpp"

namespace rs422::bench {

using testing::ExitReport;
using testing::VtScreen;
using Clock = std::chrono::steady_clock;

// The rs422test measured: RS422BENCH_TOOL, else the one built beside the benchmark.
std::string toolProgram();

class ToolOnPty : public testing::ProgramOnPty {
 public:
  explicit ToolOnPty(const std::string& com1, const std::string& term = "xterm-256color")
      : ProgramOnPty({toolProgram()}, testing::toolEnvironment(com1, term)) {}
};

double cpuSeconds(pid_t pid);
long wakeUps(pid_t pid);
long peakResidentKb(pid_t pid);

}  // namespace rs422::bench
