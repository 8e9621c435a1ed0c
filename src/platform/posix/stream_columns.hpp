// SPDX-License-Identifier: MIT
// The width of the terminal that a descriptor writes to (TIOCGWINSZ), asked anew each time
// so that a resize counts: 0 when it is no terminal or tells no width.
#pragma once

namespace rs422 {

int columnsOf(int fd);

}  // namespace rs422
