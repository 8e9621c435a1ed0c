// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_colours.hpp"

#include <array>

namespace rs422 {
namespace {

// ANSI colour numbers: 0 black, 1 red, 2 green, 3 yellow (brown), 4 blue, 5 magenta, 6 cyan,
// 7 white (light grey).
constexpr std::array<short, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kBright = 8;
constexpr int kLightGrey = 7;

CellLook monochromeLook(int pcForeground, int pcBackground) {
  // A light background, or black text on colour, is the inverse of the normal look.
  CellLook look;
  look.reverse = pcBackground == kLightGrey || (pcForeground == 0 && pcBackground != 0);
  look.bold = pcForeground >= kBright;
  return look;
}

}  // namespace

short terminalColourOf(int pcColour) {
  return kAnsiOfPc[pcColour & 7];
}

CellLook cellLook(int pcForeground, int pcBackground, int colourCount) {
  if (colourCount < 8) return monochromeLook(pcForeground, pcBackground);
  CellLook look;
  const bool bright = pcForeground >= kBright;
  look.foreground = terminalColourOf(pcForeground);
  look.background = terminalColourOf(pcBackground);
  // Colours 8..15 are the bright ones; eight-colour terminals show them by bold.
  if (bright && colourCount >= 16) look.foreground = static_cast<short>(look.foreground + kBright);
  look.bold = bright && colourCount < 16;
  return look;
}

}  // namespace rs422
