// SPDX-License-Identifier: MIT
// The progress lines of a batch run and a scan on a terminal narrower than the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_on_pty.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using testing::ProgramOnPty;
using testing::VtScreen;

constexpr int kNarrow = 40;
constexpr int kNarrowRows = 10;

std::string rowText(const VtScreen& screen, int row) {
  std::string text = screen.text(row, 1, kNarrow);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Runs rs422test with `arguments` on a terminal of 40 columns, standard output put away, so
// that the screen holds standard error alone: a second of redrawings later the progress line
// is on the row where it was first drawn, in 39 columns, with nothing below it, and when the
// run has ended nothing of it is left.
void expectOneRowOfProgress(const std::string& link, const std::vector<std::string>& arguments,
                            const std::string& drawn) {
  std::string command = std::string("exec '") + RS422TEST_PATH + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " '" + link + "' >/dev/null";
  ProgramOnPty tool({"/bin/sh", "-c", command}, testing::toolEnvironment(link), kNarrow,
                    kNarrowRows);
  const auto holdsProgress = [&drawn](const VtScreen& screen, int row) {
    return rowText(screen, row).find(drawn) != std::string::npos;
  };
  ASSERT_TRUE(tool.waitFor(
      [&](const VtScreen& screen) { return holdsProgress(screen, screen.cursorRow()); },
      std::chrono::seconds(20)))
      << tool.screen().dump();
  const int row = tool.screen().cursorRow();
  tool.pass(std::chrono::seconds(1));
  const VtScreen& running = tool.screen();
  EXPECT_EQ(running.cursorRow(), row) << running.dump();
  EXPECT_TRUE(holdsProgress(running, row)) << running.dump();
  EXPECT_LE(rowText(running, row).size(), static_cast<std::size_t>(kNarrow - 1)) << running.dump();
  for (int below = row + 1; below <= kNarrowRows; ++below) {
    EXPECT_EQ(rowText(running, below), "") << running.dump();
  }
  const testing::ExitReport exit = tool.finish(std::chrono::seconds(30));
  EXPECT_NE(exit.status, -1);
  for (int any = 1; any <= kNarrowRows; ++any) {
    EXPECT_FALSE(holdsProgress(tool.screen(), any)) << tool.screen().dump();
  }
}

TEST(ProgressWidthEndToEnd, ABatchRunsProgressLineIsCutToANarrowTerminal) {
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  expectOneRowOfProgress(sim.link().string(), {"--batch", "--count", "25", "--expect", "7K2T"},
                         "pass ");
}

TEST(ProgressWidthEndToEnd, AScansProgressLineIsCutToANarrowTerminal) {
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), {});
  ASSERT_TRUE(sim.started());
  expectOneRowOfProgress(sim.link().string(),
                         {"--scan", "--addresses", "2-30", "--probe-wait", "0.1"}, "address ");
}

}  // namespace
}  // namespace rs422::e2e
