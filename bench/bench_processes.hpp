// SPDX-License-Identifier: MIT
// What the benchmarks measure of a process, and rs422test on a pseudo-terminal.
//
//   ToolOnPty       - rs422test (or the program RS422BENCH_TOOL names, or another) at 80x25
//   measuredTools   - the rs422test measured, and the earlier build that RS422BENCH_BASE
//                     names when it is set, to be measured beside it in the same run
//   cpuSeconds      - processor time of a process so far, from /proc/PID/schedstat or stat
//   wakeUps         - the times a process was put on a processor so far: its voluntary and
//                     involuntary context switches
//   peakResidentKb  - VmHWM of a process, from /proc/PID/status: its own memory and every
//                     page of its files it has mapped
//   anonymousKb     - RssAnon of a process: the memory it has written itself (heap, stack,
//                     data), without the pages of its program and libraries
//   uncachePrograms - each measured program's file written out and dropped from the page
//                     cache, so that each build's pages come in the same way, by its own start
//   OneProcessor    - the benchmark, and every program it starts while it lives, kept to the
//                     one processor the benchmark is on, so that each program is woken on the
//                     same processor and served by the same kernel workers
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <string>
#include <vector>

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
      : ToolOnPty(toolProgram(), com1, term) {}
  ToolOnPty(const std::string& program, const std::string& com1, const std::string& term)
      : ProgramOnPty({program}, testing::toolEnvironment(com1, term)) {}
};

struct MeasuredTool {
  std::string name;  // "rs422test", or "base" for the earlier build
  std::string program;
};

std::vector<MeasuredTool> measuredTools();

double cpuSeconds(pid_t pid);
long wakeUps(pid_t pid);
long peakResidentKb(pid_t pid);
long anonymousKb(pid_t pid);
void uncachePrograms(const std::vector<MeasuredTool>& tools);

class OneProcessor {
 public:
  OneProcessor();
  ~OneProcessor();
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

  // The processor, or -1 where the affinity could not be set (the programs then run where the
  // scheduler puts them).
  int processor() const { return processor_; }

 private:
  cpu_set_t before_{};
  int processor_ = -1;
};

}  // namespace rs422::bench
