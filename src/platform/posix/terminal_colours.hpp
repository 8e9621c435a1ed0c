// How a console cell's PC colours look on the user's terminal.
//
//   cursesColourOf  - the curses colour of PC colours 0..7 (the orders differ: PC 1 is blue,
//                     curses 1 is red)
//   cellLook        - the curses colours and attributes of a PC foreground 0..15 on a
//                     background 0..7, for a terminal of `colourCount` colours (below 8:
//                     monochrome, attributes only)
//   ColourPairs     - hands out curses colour pairs lazily, one per colour combination
#pragma once

#include <array>

namespace rs422 {

short cursesColourOf(int pcColour);

struct CellLook {
  short foreground = -1;  // curses colour; -1 on a monochrome terminal
  short background = -1;
  bool bold = false;
  bool reverse = false;
};

CellLook cellLook(int pcForeground, int pcBackground, int colourCount);

class ColourPairs {
 public:
  // `pairCount` as curses' COLOR_PAIRS: pair 0 is the terminal's default and stays unused.
  explicit ColourPairs(int pairCount) : pairCount_(pairCount) {}

  struct Pair {
    short number = 0;    // 0 when every pair is taken: the terminal's default colours
    bool isNew = false;  // the caller must init_pair it
  };
  // `foreground` 0..15 and `background` 0..7 are curses colours.
  Pair pairFor(short foreground, short background);

 private:
  int pairCount_;
  short nextPair_ = 1;
  std::array<short, 16 * 8> numbers_{};  // 0: not yet allocated
};

}  // namespace rs422
