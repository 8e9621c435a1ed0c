#include "bench_processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace rs422::bench {
namespace {

std::vector<char*> pointersOf(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

void reapOrKill(pid_t pid, std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ToolOnPty::ToolOnPty(const std::string& com1) {
  std::vector<std::string> environment{
      "TERM=xterm-256color", "RS422_COM1=" + com1, "RS422_COM2=/nonexistent/com2",
      "RS422_COM3=/nonexistent/com3", "RS422_COM4=/nonexistent/com4"};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  std::vector<std::string> argv{RS422TEST_PATH};
  std::vector<char*> arguments = pointersOf(argv);
  std::vector<char*> variables = pointersOf(environment);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  startedAt_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    execve(arguments[0], arguments.data(), variables.data());
    _exit(127);
  }
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

ToolOnPty::~ToolOnPty() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    reapOrKill(pid_, std::chrono::seconds(2));
  }
  if (master_ >= 0) close(master_);
}

void ToolOnPty::type(std::string_view keys) {
  std::size_t done = 0;
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  while (done < keys.size() && Clock::now() < deadline) {
    ssize_t count = write(master_, keys.data() + done, keys.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else if (count < 0 && errno == EAGAIN) {
      readFor(std::chrono::milliseconds(1));  // the program may wait for its output to go
    }
  }
}

// One poll of the master for up to `wait`; true when bytes came.
bool ToolOnPty::readFor(std::chrono::milliseconds wait) {
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  bool got = false;
  char buffer[8192];
  while (true) {
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
      bytesRead_ += count;
      screen_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
      got = true;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0 || (count < 0 && errno != EAGAIN)) {
      // The slave side has gone: nothing more will come.
      std::this_thread::sleep_for(wait);
    }
    return got;
  }
}

bool ToolOnPty::waitFor(const std::function<bool(const VtScreen&)>& test,
                        std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  while (!test(screen_)) {
    if (Clock::now() >= deadline) return false;
    readFor(std::chrono::milliseconds(2));
  }
  return true;
}

void ToolOnPty::drain(std::chrono::milliseconds silence, std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  Clock::time_point lastByte = Clock::now();
  while (Clock::now() < deadline && Clock::now() - lastByte < silence) {
    if (readFor(std::chrono::milliseconds(5))) lastByte = Clock::now();
  }
}

ExitReport ToolOnPty::finish(std::chrono::milliseconds limit) {
  ExitReport report;
  Clock::time_point deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    pid_t done = wait4(pid_, &status, WNOHANG, &report.usage);
    if (done == pid_) {
      pid_ = -1;
      report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return report;
    }
    readFor(std::chrono::milliseconds(5));
  }
  return report;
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

long peakResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace rs422::bench
