// SPDX-License-Identifier: MIT
// The width of the console that a handle writes to: its window's, asked anew each time so
// that a resize counts; 0 when the handle is no console (a file, a pipe, NUL).
#pragma once

#include <windows.h>

namespace rs422 {

int consoleColumnsOf(HANDLE handle);

}  // namespace rs422
