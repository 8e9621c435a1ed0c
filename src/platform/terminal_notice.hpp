// SPDX-License-Identifier: MIT
// The notice shown instead of the form while the terminal is too small for it.
//
//   terminalFitsForm     - at least 80 columns by 25 rows
//   smallTerminalNotice  - the notice for a terminal of that size, word-wrapped to its width
//                          and cut to its height
#pragma once

#include <string>
#include <vector>

namespace rs422 {

bool terminalFitsForm(int columns, int rows);
std::vector<std::string> smallTerminalNotice(int columns, int rows);

}  // namespace rs422
