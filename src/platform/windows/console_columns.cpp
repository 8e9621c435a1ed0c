// SPDX-License-Identifier: MIT
#include "platform/windows/console_columns.hpp"

namespace rs422 {

// Counts the visible window's columns, not the buffer's; both edges are inclusive, so Left 0 and
// Right 79 give 80.
int consoleColumnsOf(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 0;
}

}  // namespace rs422
