// SPDX-License-Identifier: MIT
#include "support/program_on_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "support/child_process.hpp"

namespace rs422::testing {
namespace {

using Clock = ProgramOnPty::Clock;

}  // namespace

std::vector<std::string> toolEnvironment(const std::string& com1, const std::string& term) {
  std::vector<std::string> environment{"TERM=" + term,
                                       "LANG=C.UTF-8",
                                       "RS422_COM1=" + com1,
                                       "RS422_COM2=/nonexistent/com2",
                                       "RS422_COM3=/nonexistent/com3",
                                       "RS422_COM4=/nonexistent/com4"};
  // The program gets this list and nothing inherited, so PATH has to be copied over; it is left
  // out when the caller has none.
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  return environment;
}

ProgramOnPty::ProgramOnPty(std::vector<std::string> argv, std::vector<std::string> environment,
                           int columns, int rows, VtBehaviour behaviour)
    : screen_(rows, columns, behaviour) {
  // The pointer arrays are built before the fork, so the child has nothing to allocate and goes
  // straight to execve.
  std::vector<char*> arguments = argumentPointers(argv);
  std::vector<char*> variables = argumentPointers(environment);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  startedAt_ = Clock::now();
  lastReadAt_ = startedAt_;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // execve does not search PATH, so argv[0] has to be a path to the program.
    execve(arguments[0], arguments.data(), variables.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 is the shell's status for a command not found.
    _exit(127);
  }
  // With a non-blocking master a full or empty pty gives EAGAIN, so type and readFor keep to their
  // time limits.
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

ProgramOnPty::~ProgramOnPty() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    reapOrKill(pid_, std::chrono::seconds(2));
  }
  if (master_ >= 0) close(master_);
}

// Partial writes go on from `done`. Keys still unwritten after two seconds, or after an error
// other than EINTR and EAGAIN, are dropped without a report.
void ProgramOnPty::type(std::string_view keys) {
  std::size_t done = 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  while (done < keys.size() && Clock::now() < deadline) {
    const ssize_t count = write(master_, keys.data() + done, keys.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else if (count < 0 && errno == EAGAIN) {
      readFor(std::chrono::milliseconds(1));  // the program may wait for its output to go
    }
  }
}

void ProgramOnPty::readAtMost(double bytesPerSecond) {
  // The rate, its start and its count change together, so bytes read under an earlier rate do not
  // count against the new one.
  rate_ = bytesPerSecond;
  rateSince_ = Clock::now();
  readSinceRate_ = 0;
}

// One poll of the master for up to `wait`, reading what the terminal may take now; true when
// bytes came.
bool ProgramOnPty::readFor(std::chrono::milliseconds wait) {
  if (!reading_) {
    // Sleeping for the wait keeps the callers' loops from spinning while nothing is read.
    std::this_thread::sleep_for(wait);
    return false;
  }
  std::size_t allowed = 1 << 16;
  if (rate_ > 0.0) {
    const double seconds = std::chrono::duration<double>(Clock::now() - rateSince_).count();
    // What the rate has allowed since it was set, less what was taken: at 1000 bytes per second,
    // after 0.5 s with 450 read, 50 are due. Time spent not reading counts too, so a resumed
    // terminal may take a burst.
    const long due = static_cast<long>(seconds * rate_) - readSinceRate_;
    if (due <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    }
    allowed = static_cast<std::size_t>(due);
  }
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  bool got = false;
  char buffer[8192];
  while (allowed > 0) {
    const ssize_t count = read(master_, buffer, std::min(allowed, sizeof buffer));
    if (count > 0) {
      lastReadAt_ = Clock::now();
      bytesRead_ += count;
      readSinceRate_ += count;
      allowed -= static_cast<std::size_t>(count);
      screen_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
      // Answers go out after each chunk, before the next read, so a program waiting for one gets
      // it promptly.
      answer(screen_.takeAnswers());
      got = true;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // On Linux the master reads EIO once the last slave is closed, and poll then returns at once;
    // the sleep in this branch keeps the callers from spinning.
    if (count == 0 || (count < 0 && errno != EAGAIN)) {
      // The slave side has gone: nothing more will come.
      std::this_thread::sleep_for(wait);
    }
    break;
  }
  return got;
}

// The terminal's answers go in as keys do, after the bytes typed before them.
void ProgramOnPty::answer(const std::string& bytes) {
  if (!bytes.empty()) type(bytes);
}

bool ProgramOnPty::waitFor(const std::function<bool(const VtScreen&)>& test,
                           std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!test(screen_)) {
    // The test runs before the clock is looked at, so a screen that already passes succeeds even
    // with a limit of zero, and the last bytes read are still tested.
    if (Clock::now() >= deadline) return false;
    readFor(std::chrono::milliseconds(2));
  }
  return true;
}

void ProgramOnPty::pass(std::chrono::milliseconds time) {
  const Clock::time_point deadline = Clock::now() + time;
  while (Clock::now() < deadline) readFor(std::chrono::milliseconds(2));
}

void ProgramOnPty::drain(std::chrono::milliseconds silence, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // The silence is counted from the call, so a program that prints nothing ends the drain after
  // `silence`.
  Clock::time_point lastByte = Clock::now();
  while (Clock::now() < deadline && Clock::now() - lastByte < silence) {
    if (readFor(std::chrono::milliseconds(5))) lastByte = Clock::now();
  }
}

ExitReport ProgramOnPty::finish(std::chrono::milliseconds limit) {
  ExitReport report;
  const Clock::time_point deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    // wait4 reaps as waitpid does and also fills in the resource use of this one child.
    const pid_t done = wait4(pid_, &status, WNOHANG, &report.usage);
    if (done == pid_) {
      // The reaped pid may be given to another process, so it is forgotten before the destructor
      // could signal it.
      pid_ = -1;
      report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return report;
    }
    // A program blocked on a full pty could not get to its exit, so its output is still taken.
    readFor(std::chrono::milliseconds(5));
  }
  // On a timeout pid_ stays set, and the destructor ends the program.
  return report;
}

}  // namespace rs422::testing
