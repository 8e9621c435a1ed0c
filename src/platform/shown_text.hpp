// SPDX-License-Identifier: MIT
// Text from outside (a device name, an argument, what the system reports) shown so that it
// acts on nothing: every control code in it becomes "?".
//
//   shownOnConsole   - codes below 32, the ones that act on the console model
//   shownOnTerminal  - those and DEL, for a line written to a terminal
#pragma once

#include <string>

namespace rs422 {

std::string shownOnConsole(std::string text);
std::string shownOnTerminal(std::string text);

}  // namespace rs422
