// SPDX-License-Identifier: MIT
// rs422test.exe under Wine, driven from this machine: in tmux at 80x25 for the form and the
// console, or as a child process for what it prints. The Windows build tells where the
// program, Wine and its prefix are; the prefix maps COM1 and COM12 to links that each test
// points at its simulator, and COM2 to COM4 to paths that do not exist.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.hpp"

namespace rs422::e2e {

inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class WineEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (IsSkipped()) return;
    exe_ = environment("RS422TEST_EXE");
    wine_ = environment("RS422_WINE");
    prefix_ = environment("RS422_WINE_PREFIX");
    com1_ = environment("RS422_WINE_COM1");
    com12_ = environment("RS422_WINE_COM12");
    ASSERT_FALSE(exe_.empty() || wine_.empty() || prefix_.empty() || com1_.empty() ||
                 com12_.empty())
        << "run by the Windows build's CTest, which names the program, Wine and its prefix";
    // Wine must never reach this machine's own serial ports.
    for (int port = 2; port <= 4; ++port) {
      const auto link =
          std::filesystem::path(prefix_) / "dosdevices" / ("com" + std::to_string(port));
      ASSERT_EQ(std::filesystem::read_symlink(link).string(),
                "/nonexistent/com" + std::to_string(port));
    }
  }

  // The tool under Wine with `arguments`, as words for the shell.
  std::string wineInvocation(const std::vector<std::string>& arguments = {}) const {
    std::string command = "env WINEPREFIX=" + quoted(prefix_) +
                          " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= " + quoted(wine_) +
                          " " + quoted(exe_);
    for (const std::string& a : arguments) command += " " + quoted(a);
    return command;
  }

  // The tool in the pane; the shell says how it ended and keeps the pane.
  std::string wineCommand(const std::vector<std::string>& arguments = {}) const {
    return wineInvocation(arguments) + "; echo EXIT=$?; sleep 30";
  }

  // Points the Windows port that `link` maps at `target`, or at nothing when it is empty.
  static void pointPort(const std::string& link, const std::filesystem::path& target) {
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    if (!target.empty()) std::filesystem::create_symlink(target, link);
  }

  void startSimulator(std::vector<std::string> simFlags = {}) {
    sim = std::make_unique<SimulatedController>(directory.path(), std::move(simFlags));
    ASSERT_TRUE(sim->started()) << "rs422sim did not make its link " << sim->link();
  }

  // rs422sim, COM1 on it, and the tool's form with `arguments`.
  void startWineTool(std::vector<std::string> simFlags = {},
                     const std::vector<std::string>& arguments = {}) {
    ASSERT_NO_FATAL_FAILURE(startSimulator(std::move(simFlags)));
    pointPort(com1_, sim->link());
    ASSERT_NO_FATAL_FAILURE(startShell(wineCommand(arguments)));
  }

  ::testing::AssertionResult waitForExit(std::string_view status) {
    const std::string wanted = "EXIT=" + std::string(status);
    return tmux.waitForScreen([wanted](const ScreenCapture& s) { return s.contains(wanted); },
                              wanted);
  }

  std::string exe_;
  std::string wine_;
  std::string prefix_;
  std::string com1_;
  std::string com12_;
};

}  // namespace rs422::e2e
