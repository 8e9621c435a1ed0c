// SPDX-License-Identifier: MIT
#include "support/program.hpp"

namespace rs422::testing {

std::string Program::trimmedRow(int row, int column) const {
  // Columns count from 1, and substr throws std::out_of_range when the start lies past the end of
  // the row's text.
  std::string text = console.rowText(row).substr(static_cast<std::size_t>(column - 1));
  // On a row of spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
  // goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Controller answering(std::string reply, double delay) {
  return [reply, delay](const std::string&) { return std::vector<Arrival>{{delay, reply}}; };
}

Controller silent() {
  return [](const std::string&) { return std::vector<Arrival>{}; };
}

Controller answeringInit(Controller commands) {
  return [commands](const std::string& received) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    const bool initialization = received.rfind("^D", 0) == 0 || received.rfind("*", 0) == 0;
    if (initialization) return std::vector<Arrival>{{0.05, ":01"}};
    return commands(received);
  };
}

void goOnLine(Program& p, Controller commands) {
  p.port.controller = answeringInit(std::move(commands));
  p.keyboard.type("7");
  p.run();
}

}  // namespace rs422::testing
