// SPDX-License-Identifier: MIT
// How a console cell's PC colours look on the user's terminal.
//
//   terminalColourOf  - the terminal's colour number (the ANSI order of setaf and setab) of
//                       PC colours 0..7; the orders differ: PC 1 is blue, ANSI 1 is red
//   cellLook          - the terminal's colours and attributes of a PC foreground 0..15 on a
//                       background 0..7, for a terminal of `colourCount` colours (below 8:
//                       monochrome, attributes only)
#pragma once

namespace rs422 {

short terminalColourOf(int pcColour);

struct CellLook {
  short foreground = -1;  // terminal colour; -1 on a monochrome terminal
  short background = -1;
  bool bold = false;
  bool reverse = false;
};

CellLook cellLook(int pcForeground, int pcBackground, int colourCount);

}  // namespace rs422
