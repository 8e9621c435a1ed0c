// SPDX-License-Identifier: MIT
// What the user's terminal offers, from its terminfo description.
//
//   TerminalCapabilities  - the strings and flags the renderer and the key decoder use; a
//                           string the description lacks is empty
//   loadCapabilities      - reads the description of a terminal type; throws
//                           std::runtime_error with a message for the user when the type is
//                           unset or unknown, or the terminal cannot address the cursor
//   expand                - a parameterised string with its parameters filled in
//   Expansions            - the same, each kept once made: a frame asks for the same moves and
//                           colours many times
#pragma once

#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/posix/terminal_keys.hpp"

namespace rs422 {

std::string expand(const std::string& format, int first = 0, int second = 0);

class Expansions {
 public:
  const std::string& of(const std::string& format, int first = 0, int second = 0) const;

 private:
  using Key = std::tuple<std::string, int, int>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  mutable std::unordered_map<Key, std::string, KeyHash> known_;
};

struct TerminalCapabilities {
  std::string cursorAddress;    // cup (row, column), 0-based parameters
  std::string clearScreen;      // clear: also homes the cursor
  std::string eraseLine;        // el: from the cursor to the end of the line
  std::string eraseChars;       // ech (count): from the cursor, which stays
  std::string repeatChar;       // rep (character, count)
  std::string columnAddress;    // hpa (column)
  std::string insertChars;      // ich (count): blanks at the cursor, the rest moves right
  std::string deleteChars;      // dch (count): the rest moves left, blanks come in at the end
  std::string deleteChar;       // dch1
  std::string cursorRight;      // cuf1
  std::string cursorRightBy;    // cuf (count)
  std::string cursorLeft;       // cub1
  std::string cursorLeftBy;     // cub (count)
  std::string carriageReturn;   // cr
  std::string cursorDown;       // cud1
  std::string cursorDownBy;     // cud (count)
  std::string cursorUp;         // cuu1
  std::string cursorUpBy;       // cuu (count)
  std::string foreground;       // setaf (colour)
  std::string background;       // setab (colour)
  std::string resetAttributes;  // sgr0: attributes and colours off
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string ringBell;          // bel
  std::string visibleBell;       // flash: for a terminal without a bell
  std::string enterFullScreen;   // smcup: the alternate screen
  std::string leaveFullScreen;   // rmcup
  std::string keypadOn;          // smkx: keys send what the description says
  std::string keypadOff;         // rmkx
  std::string cursorNormal;      // cnorm
  std::string autoMarginsOff;    // rmam
  std::string autoMarginsOn;     // smam
  bool backColourErase = false;  // bce: erasing fills with the current background
  bool autoMargins = false;      // am: writing the last column moves to the next row
  bool eatsNewline = false;      // xenl: ... only when the next character comes
  int colours = 0;               // below 8: none the form can use
  int describedColumns = 0;      // the size the description gives, 0 when none
  int describedLines = 0;
  std::vector<TerminalKeySequence> keys;
  Expansions expansions;
};

TerminalCapabilities loadCapabilities(const std::string& terminalType);

}  // namespace rs422
