// SPDX-License-Identifier: MIT
#include "tmux_session.hpp"

namespace rs422::e2e {

void EndToEnd::SetUp() {
  if (!tmuxAvailable()) {
    GTEST_SKIP() << "tmux is not installed; the end-to-end tests drive rs422test through it";
  }
}

void EndToEnd::startTool(std::vector<std::string> simFlags) {
  // The simulator comes first because the path of its link is the device argument of the tool's
  // command.
  sim = std::make_unique<SimulatedController>(directory.path(), std::move(simFlags));
  ASSERT_TRUE(sim->started()) << "rs422sim did not make its link " << sim->link();
  startShell(toolCommand(sim->link().string()));
}

void EndToEnd::startShell(const std::string& shellCommand) {
  ASSERT_TRUE(tmux.start(shellCommand)) << "tmux did not start: " << shellCommand;
  // The status field shows once the form is up; its text is nine columns wide, as is "  On-Line"
  // in goOnLine.
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
}

void EndToEnd::goOnLine() {
  tmux.type("7");
  ASSERT_TRUE(tmux.waitForText(24, 66, "  On-Line"));
}

}  // namespace rs422::e2e
