// SPDX-License-Identifier: MIT
// A batch run under Wine as its console meets it: the progress line on a narrow window, and
// Ctrl+C while the run goes on-line.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/json_reader.hpp"
#include "wine_end_to_end.hpp"

namespace rs422::e2e {
namespace {

constexpr int kNarrow = 40;

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class WineBatchConsole : public WineEndToEnd {
 protected:
  std::filesystem::path summary() const { return directory.path() / "summary.txt"; }

  // The run in the pane, its summary to a file so that the pane holds standard error alone.
  void startRun(const std::vector<std::string>& arguments, const std::string& before = "") {
    ASSERT_TRUE(tmux.start(before + wineInvocation(arguments) + " >" + quoted(summary().string()) +
                           "; echo EXIT=$?; sleep 30"));
  }
};

// The console is 40 columns wide: each redrawing of the progress line stays on its row, in
// 39 columns, and leaves no wrapped part behind.
TEST_F(WineBatchConsole, TheProgressLineIsCutToANarrowConsole) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  pointPort(com1_, sim->link());
  // The window is narrowed before the program starts and asks for its console's width.
  ASSERT_NO_FATAL_FAILURE(startRun({"--batch", "--count", "40", "--expect", "7K2T"}, "sleep 1; "));
  tmux.resize(kNarrow, kRows);
  const auto holdsProgress = [](const ScreenCapture& s) {
    for (int row = 1; row <= kRows; ++row) {
      if (s.row(row).find("pass ") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(tmux.waitForScreen(holdsProgress, "the progress line", std::chrono::seconds(30)));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(tmux.waitForScreen(holdsProgress, "the progress line, a second later"));
  const ScreenCapture& running = tmux.lastScreen();
  int progressRows = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = trimmed(running.row(row));
    if (text.empty()) continue;
    ++progressRows;
    EXPECT_NE(text.find("pass "), std::string::npos) << "a fragment left\n" << running.dump();
    EXPECT_LE(text.size(), static_cast<std::size_t>(kNarrow - 1)) << running.dump();
  }
  EXPECT_EQ(progressRows, 1) << running.dump();
  EXPECT_TRUE(waitForExit("0"));
}

// Going on-line is no exchange to finish: a first Ctrl+C while the answer to the
// initialization is awaited ends that wait at once, not at the end of its 2 s limit.
TEST_F(WineBatchConsole, CtrlCWhileGoingOnLineEndsTheWaitForTheAnswerAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startSimulator({"--address", "02"}));  // silent to address 01
  pointPort(com1_, sim->link());
  ASSERT_NO_FATAL_FAILURE(startRun({"--batch", "--count", "10", "--expect", "7K2T", "--json"}));
  for (int i = 0; i < 3000 && sim->logLinesWith(" rx ") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(sim->logLinesWith(" rx "), 1) << "the initialization was not sent";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.press("C-c");
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForExit("130"));
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1000))
      << "the wait for the answer ran on";
  const std::optional<rs422::testing::JsonValue> ended =
      rs422::testing::parseJson(fileText(summary()));
  ASSERT_TRUE(ended) << fileText(summary());
  EXPECT_EQ((*ended)["outcome"].text, "stopped");
  EXPECT_EQ((*ended)["on_line_tries"].number, 1);
}

}  // namespace
}  // namespace rs422::e2e
