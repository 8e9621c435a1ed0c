// SPDX-License-Identifier: MIT
#include "tmux_session.hpp"

#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace rs422::e2e {
namespace {

// Runs the tmux client once per operation against a private server: keys go in through send-keys,
// and the pane comes back through capture-pane as parsed cells. The calls go through tmux(), which
// puts the same socket and configuration in front of each subcommand. start() has to come first,
// because the other operations address the session it creates. Waiting is done by capturing
// repeatedly up to a deadline, and the last capture is kept for the failure message.
constexpr const char* kSessionName = "e2e";
constexpr std::chrono::milliseconds kCaptureInterval(50);

// The shell takes everything between single quotes literally except a single quote. Each one
// therefore closes the string, adds an escaped quote and opens the string again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

std::string toolCommandWith(const std::vector<std::string>& arguments) {
  std::string command =
      "env RS422_COM2=/nonexistent/com2 RS422_COM3=/nonexistent/com3"
      " RS422_COM4=/nonexistent/com4 " +
      quoted(RS422TEST_PATH);
  // Quoted one by one, so that an argument with spaces, or an empty one, stays a single argument.
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  return command;
}

std::string toolCommand(const std::string& com1) {
  return "env RS422_COM1=" + quoted(com1) +
         " RS422_COM2=/nonexistent/com2 RS422_COM3=/nonexistent/com3"
         " RS422_COM4=/nonexistent/com4 " +
         quoted(RS422TEST_PATH);
}

// The process id and the directory's last name go into the socket name, so that test processes
// running side by side do not share a server.
TmuxSession::TmuxSession(const std::filesystem::path& directory)
    : socket_("rs422e2e-" + std::to_string(getpid()) + "-" + directory.filename().string()),
      config_(directory / "tmux.conf") {
  std::ofstream config(config_);
  // No status line, so that the pane is the whole 80x25 window.
  config << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-terminal tmux-256color\n";
}

TmuxSession::~TmuxSession() {
  if (!running_) return;
  runCommand(tmux({"kill-server"}));
  // The server goes away in its own time; the next test must not meet it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // has-session fails once the server is gone, which ends the wait; the deadline keeps a server
  // that hangs from blocking the tests.
  while (std::chrono::steady_clock::now() < deadline &&
         runCommand(tmux({"has-session", "-t", kSessionName})).status == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The server leaves its socket behind.
  std::error_code ignored;
  // The overload with an error code does not throw for a file that is already gone. The path is
  // empty when start() failed.
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
}

std::vector<std::string> TmuxSession::tmux(std::vector<std::string> arguments) const {
  std::vector<std::string> argv{"tmux", "-L", socket_, "-f", config_.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

bool TmuxSession::start(const std::string& shellCommand) {
  // Set before the command runs, so that the destructor also kills a server left behind by a
  // new-session that failed.
  running_ = true;
  CommandResult result = runCommand(
      tmux({"new-session", "-d", "-s", kSessionName, "-x", "80", "-y", "25", shellCommand}));
  if (result.status != 0) return false;
  std::string path = runCommand(tmux({"display-message", "-p", "#{socket_path}"})).output;
  socketPath_ = path.substr(0, path.find('\n'));
  return true;
}

// With -l tmux sends the characters themselves, so "Enter" would arrive as five letters; press()
// leaves -l out to have the name looked up as a key.
void TmuxSession::type(std::string_view keys) {
  runCommand(tmux({"send-keys", "-t", kSessionName, "-l", std::string(keys)}));
}

void TmuxSession::press(std::string_view keyName) {
  runCommand(tmux({"send-keys", "-t", kSessionName, std::string(keyName)}));
}

void TmuxSession::resize(int columns, int rows) {
  runCommand(tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(columns), "-y",
                   std::to_string(rows)}));
}

std::string TmuxSession::paneValue(const std::string& format) const {
  std::string value =
      runCommand(tmux({"display-message", "-p", "-t", kSessionName, format})).output;
  return value.substr(0, value.find('\n'));
}

ScreenCapture TmuxSession::capture() {
  // -N keeps the blanks at the ends of the rows with their colours.
  CommandResult result = runCommand(tmux({"capture-pane", "-p", "-e", "-N", "-t", kSessionName}));
  last_ = parseCapture(result.output);
  return last_;
}

::testing::AssertionResult TmuxSession::waitForScreen(const ScreenTest& test, std::string_view what,
                                                      std::chrono::milliseconds timeout) {
  // The screen is tested before the clock, so even a timeout of zero gets one capture.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (test(capture())) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kCaptureInterval);
  }
  return ::testing::AssertionFailure()
         << "no " << what << " within " << timeout.count() << " ms; last screen:\n"
         << last_.dump();
}

::testing::AssertionResult TmuxSession::waitForText(int row, int column, std::string_view text,
                                                    std::chrono::milliseconds timeout) {
  std::string wanted(text);
  std::string what =
      "\"" + wanted + "\" at row " + std::to_string(row) + ", column " + std::to_string(column);
  return waitForScreen(
      [row, column, wanted](const ScreenCapture& s) { return s.hasAt(row, column, wanted); }, what,
      timeout);
}

}  // namespace rs422::e2e
