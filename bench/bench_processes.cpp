// SPDX-License-Identifier: MIT
#include "bench_processes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rs422::bench {
namespace {

long statusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace

std::string toolProgram() {
  const char* other = std::getenv("RS422BENCH_TOOL");
  return other != nullptr && *other != '\0' ? other : RS422TEST_PATH;
}

std::vector<MeasuredTool> measuredTools() {
  std::vector<MeasuredTool> tools{{"rs422test", toolProgram()}};
  const char* base = std::getenv("RS422BENCH_BASE");
  if (base != nullptr && *base != '\0') tools.push_back({"base", base});
  return tools;
}

// Nanoseconds on a processor from the scheduler when the kernel keeps them, else clock ticks.
double cpuSeconds(pid_t pid) {
  std::ifstream scheduler("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0.0;
  if (scheduler >> nanoseconds) return nanoseconds / 1e9;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which sits in parentheses and may hold spaces.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int index = 3; rest >> field; ++index) {
    if (index == 14) utime = std::stol(field);
    if (index == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long wakeUps(pid_t pid) {
  return statusField(pid, "voluntary_ctxt_switches") +
         statusField(pid, "nonvoluntary_ctxt_switches");
}

long peakResidentKb(pid_t pid) {
  return statusField(pid, "VmHWM");
}

long anonymousKb(pid_t pid) {
  return statusField(pid, "RssAnon");
}

// A program's pages come into a process as the page cache holds them: a file just written by
// the linker or by cp is held in other pieces than one read in by its first start, and a fault
// maps a whole piece. The same build then shows hundreds of kB more or less of VmHWM.
void uncachePrograms(const std::vector<MeasuredTool>& tools) {
  for (const MeasuredTool& tool : tools) {
    const int fd = open(tool.program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

OneProcessor::OneProcessor() {
  if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
  const int current = sched_getcpu();
  if (current < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(current, &one);
  if (sched_setaffinity(0, sizeof one, &one) == 0) processor_ = current;
}

OneProcessor::~OneProcessor() {
  if (processor_ >= 0) sched_setaffinity(0, sizeof before_, &before_);
}

}  // namespace rs422::bench
