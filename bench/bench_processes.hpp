// The real rs422test for the benchmarks, on a pseudo-terminal that the bench reads and types
// into; rs422sim runs as a testing::SimulatorProcess.
//
//   ToolOnPty      - rs422test under forkpty at 80x25; keys in, bytes and screen out
//   cpuSeconds     - processor time of a process so far, from /proc/PID/schedstat or stat
//   peakResidentKb - VmHWM of a process, from /proc/PID/status
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vt_screen.hpp"

namespace rs422::bench {

using testing::VtScreen;

using Clock = std::chrono::steady_clock;

struct ExitReport {
  int status = -1;  // exit status, -1 when killed or not reaped in time
  rusage usage{};
};

class ToolOnPty {
 public:
  // COM1 is `com1`; COM2 to COM4 name nothing.
  explicit ToolOnPty(const std::string& com1);
  ~ToolOnPty();
  ToolOnPty(const ToolOnPty&) = delete;
  ToolOnPty& operator=(const ToolOnPty&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point startedAt() const { return startedAt_; }
  const VtScreen& screen() const { return screen_; }
  long bytesRead() const { return bytesRead_; }

  void type(std::string_view keys);
  // Reads the terminal until `test` holds or `limit` passes; false on timeout.
  bool waitFor(const std::function<bool(const VtScreen&)>& test,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads until nothing has come for `silence`, at most `limit`.
  void drain(std::chrono::milliseconds silence,
             std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Waits for the program to end (it must have been told to), reading its output meanwhile.
  ExitReport finish(std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  bool readFor(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point startedAt_;
  VtScreen screen_{25, 80};
  long bytesRead_ = 0;
};

double cpuSeconds(pid_t pid);
long peakResidentKb(pid_t pid);

}  // namespace rs422::bench
