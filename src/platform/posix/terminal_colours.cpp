#include "platform/posix/terminal_colours.hpp"

#include <curses.h>

namespace rs422 {
namespace {

constexpr std::array<short, 8> kCursesOfPc = {
    COLOR_BLACK,
    COLOR_BLUE,
    COLOR_GREEN,
    COLOR_CYAN,
    COLOR_RED,
    COLOR_MAGENTA,
    COLOR_YELLOW /* brown */,
    COLOR_WHITE /* light grey */,
};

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

short cursesColourOf(int pcColour) {
  return kCursesOfPc[pcColour & 7];
}

CellLook cellLook(int pcForeground, int pcBackground, int colourCount) {
  if (colourCount < 8) return monochromeLook(pcForeground, pcBackground);
  CellLook look;
  const bool bright = pcForeground >= kBright;
  look.foreground = cursesColourOf(pcForeground);
  look.background = cursesColourOf(pcBackground);
  // Curses colours 8..15 are the bright ones; eight-colour terminals show them by bold.
  if (bright && colourCount >= 16) look.foreground = static_cast<short>(look.foreground + kBright);
  look.bold = bright && colourCount < 16;
  return look;
}

ColourPairs::Pair ColourPairs::pairFor(short foreground, short background) {
  short& number = numbers_[(foreground & 15) * 8 + (background & 7)];
  if (number != 0) return {number, false};
  if (nextPair_ >= pairCount_) return {0, false};
  number = nextPair_++;
  return {number, true};
}

}  // namespace rs422
