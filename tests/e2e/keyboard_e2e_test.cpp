// SPDX-License-Identifier: MIT
// The terminal's edges as a user meets them: Alt, typed characters outside ASCII, a terminal
// too small or unable to address the cursor, and a stop from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/file_text.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using std::chrono::milliseconds;

using testing::fileText;

TEST_F(EndToEnd, AKeyWithAltDoesNothingAndEscapeStillErasesAnEntry) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  // Alt+B would cycle the baud rate and Alt+X end the program if they were the letters.
  tmux.press("M-b");
  tmux.press("M-x");
  tmux.press("M-7");
  tmux.type("b");
  ASSERT_TRUE(tmux.waitForText(6, 9, "1200"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(24, 66, " Off-Line")) << tmux.lastScreen().dump();
  tmux.type("d5");
  ASSERT_TRUE(tmux.waitForText(9, 31, "5"));
  tmux.press("Escape");
  std::this_thread::sleep_for(milliseconds(100));  // longer than an Escape waits for more
  tmux.type("7");
  tmux.press("Enter");
  EXPECT_TRUE(tmux.waitForText(9, 31, "07"));
}

TEST_F(EndToEnd, TypedCharactersOutsideAsciiAreTheirCodePageBytesInEveryEntry) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  // The address: "1é" has the number 1 and is stored as typed.
  tmux.type("d1é");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForText(9, 31, "1é"));
  // The data value of a write.
  tmux.type("cv2é");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForText(9, 69, "2é"));
  // The expected data; the euro sign has no glyph in the code page and is refused.
  tmux.type("or€é7");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForText(12, 29, "é7 "));
  // The initialization message carries the address, the command message the data value.
  ASSERT_TRUE(tmux.waitForScreen(
      [](const ScreenCapture& s) {
        return s.row(14).find("^D^B1é^E") != std::string::npos &&
               s.row(16).find("^BWSP1+2é^C") != std::string::npos;
      },
      "both messages with them"));
  // On the wire each is the one byte 130.
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForScreen(
      [&](const ScreenCapture&) {
        return fileText(sim->log()).find("rx ^D^B1<82>^E^C") != std::string::npos;
      },
      "the initialization message in the simulator's log"));
}

TEST_F(EndToEnd, WhileTheTerminalIsTooSmallKeysDoNothingButX) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.waitForText(1, 1, "rs422test needs a terminal of at least 80 columns"));
  tmux.type("bp7");
  std::this_thread::sleep_for(milliseconds(200));
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitForText(1, 24, "Ambrell Process Calibration Works"));
  const ScreenCapture& s = tmux.lastScreen();
  EXPECT_TRUE(s.hasAt(6, 9, "9600")) << s.dump();
  EXPECT_TRUE(s.hasAt(6, 24, "ASCII")) << s.dump();
  EXPECT_TRUE(s.hasAt(24, 66, " Off-Line")) << s.dump();
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.waitForText(1, 1, "rs422test needs"));
  tmux.type("x");
  EXPECT_TRUE(tmux.waitForScreen(
      [&](const ScreenCapture&) { return tmux.paneValue("#{pane_dead}") == "1"; },
      "the program's end"));
}

TEST_F(EndToEnd, ATerminalThatCannotAddressTheCursorIsRefusedOnStandardError) {
  const std::filesystem::path errors = directory.path() / "stderr.txt";
  ASSERT_TRUE(tmux.start("TERM=dumb " + toolCommand("/nonexistent/com1") + " 2>" + errors.string() +
                         "; echo EXIT=$?; sleep 30"));
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("EXIT="); },
                                 "the exit status"));
  EXPECT_TRUE(tmux.lastScreen().contains("EXIT=1")) << tmux.lastScreen().dump();
  EXPECT_EQ(fileText(errors),
            "rs422test: this terminal (TERM=dumb) cannot move the cursor; the form needs one "
            "that can.\n");
}

// The pid of rs422test in the pane: the pane's process or one below it.
pid_t toolPid(TmuxSession& tmux) {
  std::vector<std::string> pids{tmux.paneValue("#{pane_pid}")};
  while (!pids.empty()) {
    const std::string pid = pids.back();
    pids.pop_back();
    if (fileText("/proc/" + pid + "/comm") == "rs422test\n") return std::stoi(pid);
    std::istringstream children(fileText("/proc/" + pid + "/task/" + pid + "/children"));
    for (std::string child; children >> child;) pids.push_back(child);
  }
  return -1;
}

// A job of an interactive shell, as a user runs it: tmux continues a pane's own process as
// soon as it stops, the shell does not.
TEST_F(EndToEnd, AfterAStopAndAContinueTheToolTakesTheTerminalBackAndRedrawsIt) {
  ASSERT_TRUE(tmux.start("bash --norc --noprofile -i"));
  tmux.type(toolCommand("/nonexistent/com1"));
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  const pid_t pid = toolPid(tmux);
  ASSERT_GT(pid, 0);
  // Stopped by another program: the shell takes the terminal back in its own modes and writes
  // over the form.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("Stopped"); },
                                 "the shell's job text"));
  tmux.type("fg");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.waitForScreen(
      [](const ScreenCapture& s) { return !s.contains("Stopped") && s.hasAt(24, 66, " Off-Line"); },
      "the whole screen drawn again"));
  // Keys act at once again, without Enter and without echo; Ctrl+C is a key like any other.
  tmux.press("C-c");
  tmux.type("b");
  EXPECT_TRUE(tmux.waitForText(6, 9, "1200"));
  tmux.type("x");
  EXPECT_TRUE(tmux.waitForScreen([&](const ScreenCapture&) { return toolPid(tmux) < 0; },
                                 "the program's end"));
}

}  // namespace
}  // namespace rs422::e2e
