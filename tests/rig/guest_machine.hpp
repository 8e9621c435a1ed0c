// SPDX-License-Identifier: MIT
// The virtual bench: a QEMU guest under TCG with the Debian kernel, a 16550A on the 8250
// driver as ttyS1 and an FT232B on ftdi_sio as ttyUSB0, each behind a host pseudo-terminal.
// The guest's console (ttyS0) is an 80x25 tmux pane on the host, so that the form can be
// seen and typed at; its output is also kept in a file, from which commands' results are
// read.
//
//   GuestMachine::boot         - starts QEMU in the pane and waits for the guest's agent
//   GuestMachine::chardevPath  - the host pseudo-terminal behind a port ("s1", "u1")
//   GuestMachine::qmp          - one QMP command, its reply line
//   GuestMachine::start/wait   - a shell command in the guest; its output and status
//   GuestMachine::run          - both in one
//   HostSimulator              - rs422sim --device on a host pseudo-terminal
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_session.hpp"

namespace rs422::rig {

struct GuestResult {
  int status = -1;  // -1: it did not end in time
  std::string output;
};

class GuestMachine {
 public:
  explicit GuestMachine(const std::filesystem::path& directory);
  ~GuestMachine();
  GuestMachine(const GuestMachine&) = delete;
  GuestMachine& operator=(const GuestMachine&) = delete;

  ::testing::AssertionResult boot(std::chrono::seconds limit = std::chrono::seconds(90));
  double bootSeconds() const { return bootSeconds_; }

  std::string chardevPath(const std::string& id);
  std::string qmp(const std::string& command);

  int start(const std::string& command);
  GuestResult wait(int number, std::chrono::milliseconds limit);
  GuestResult run(const std::string& command,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));

  // The console's output so far, as the guest wrote it.
  std::string console() const;
  e2e::TmuxSession& pane() { return pane_; }

 private:
  bool connectMonitor(std::chrono::steady_clock::time_point deadline);
  std::string readMonitorLine(std::chrono::steady_clock::time_point deadline);

  std::filesystem::path directory_;
  std::filesystem::path consoleLog_;
  std::filesystem::path monitorSocket_;
  e2e::TmuxSession pane_;
  int monitor_ = -1;
  std::string monitorBuffer_;
  int nextCommand_ = 1;
  double bootSeconds_ = 0;
};

class HostSimulator {
 public:
  // rs422sim serving `device` with `flags`, its log in `log`.
  HostSimulator(const std::string& device, const std::filesystem::path& log,
                std::vector<std::string> flags);
  ~HostSimulator() { stop(); }
  HostSimulator(const HostSimulator&) = delete;
  HostSimulator& operator=(const HostSimulator&) = delete;

  bool running() const { return pid_ > 0; }
  // Ends it, so that its summary is written; the figures by name ("messages", "dropped").
  std::map<std::string, long> stopAndSummarize();
  void stop();

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

// The paths the rig is given in its environment, or a failure that names the missing one.
std::string rigFile(const char* variable);

}  // namespace rs422::rig
