// SPDX-License-Identifier: MIT
// The real rs422test in a private tmux server at 80x25, and rs422sim on a pseudo-terminal
// behind it.
//
//   ScreenCapture        - the pane read back with its colours, one Cell per position
//   parseCapture         - `tmux capture-pane -p -e` output to a ScreenCapture
//   runCommand           - runs a program without a shell, returns its status and output
//   TemporaryDirectory   - a fresh directory, removed with everything in it at the end
//   SimulatedController  - rs422sim with a link to its pty; pause and resume it
//   TmuxSession          - one pane running a shell command; keys in, screens out
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/simulator_process.hpp"
#include "support/temporary_directory.hpp"

namespace rs422::e2e {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Colours are the terminal's SGR numbers: 0 to 7 normal, 8 to 15 bright, -1 default.
struct Cell {
  std::string glyph = " ";
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
};

constexpr int kAnsiBlue = 4;
constexpr int kAnsiBlack = 0;
constexpr int kAnsiYellow = 3;
constexpr int kAnsiWhite = 7;

// Bright yellow is 93, or 33 with bold on terminals of eight colours.
bool isBrightYellow(const Cell& cell);
bool isLightGrey(const Cell& cell);

struct ScreenCapture {
  std::vector<std::vector<Cell>> cells;  // kRows rows of kColumns cells

  // Rows and columns count from 1, as on the form.
  const Cell& cell(int row, int column) const;
  std::string row(int row) const;
  std::string text(int row, int column, std::size_t length) const;
  bool hasAt(int row, int column, std::string_view text) const;
  bool contains(std::string_view text) const;
  // Every row, numbered, for failure messages.
  std::string dump() const;
};

ScreenCapture parseCapture(std::string_view captured);

struct CommandResult {
  int status = -1;  // exit status, or -1 when it did not exit normally in time
  std::string output;
};

CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));
bool tmuxAvailable();

using testing::TemporaryDirectory;

// rs422sim started from the program that the build names.
class SimulatedController : public testing::SimulatorProcess {
 public:
  SimulatedController(const std::filesystem::path& directory, std::vector<std::string> flags)
      : SimulatorProcess(RS422SIM_PATH, directory, std::move(flags)) {}
};

using ScreenTest = std::function<bool(const ScreenCapture&)>;

class TmuxSession {
 public:
  explicit TmuxSession(const std::filesystem::path& directory);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs `shellCommand` in an 80x25 pane; the pane stays after the command ends.
  bool start(const std::string& shellCommand);
  // Typed as they are: letters, digits, space.
  void type(std::string_view keys);
  // A tmux key name: "Enter", "Escape", "M-x".
  void press(std::string_view keyName);
  // The window's new size, as a user's resize gives it.
  void resize(int columns, int rows);
  ScreenCapture capture();
  // Captures every 50 ms until `test` holds; on timeout the last screen is in the failure.
  ::testing::AssertionResult waitForScreen(
      const ScreenTest& test, std::string_view what,
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ::testing::AssertionResult waitForText(
      int row, int column, std::string_view text,
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  const ScreenCapture& lastScreen() const { return last_; }
  // A value of the pane in tmux's format language: "#{pane_pid}", "#{pane_dead_status}".
  std::string paneValue(const std::string& format) const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> arguments) const;

  std::string socket_;
  std::filesystem::path config_;
  std::filesystem::path socketPath_;
  bool running_ = false;
  ScreenCapture last_;
};

// Each test: a temporary directory, a tmux server of its own and, when started, a simulator.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override;
  // Starts rs422sim with `simFlags` and rs422test on it as COM1, and waits for the form.
  void startTool(std::vector<std::string> simFlags = {});
  // Runs `shellCommand` in the pane and waits for the form.
  void startShell(const std::string& shellCommand);
  // "7", then waits for "  On-Line".
  void goOnLine();

  TemporaryDirectory directory;
  std::unique_ptr<SimulatedController> sim;
  TmuxSession tmux{directory.path()};
};

// The shell command that runs rs422test with COM1 on `com1` and COM2 to COM4 on names that
// do not exist, so that no test ever reaches the machine's own ports.
std::string toolCommand(const std::string& com1);
// The same with `arguments` on its command line and COM1 left to them.
std::string toolCommandWith(const std::vector<std::string>& arguments);

}  // namespace rs422::e2e
