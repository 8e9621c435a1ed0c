// The key text of one input read by curses get_wch: the bytes the program's pollKey returns.
//
//   keyTextOf  - "" (ignored), one character, or a zero byte and the PC scan code
#pragma once

#include <string>

namespace rs422 {

struct CursesInput {
  bool isKeyCode = false;  // get_wch answered KEY_CODE_YES: `value` is a KEY_* code
  int value = 0;           // otherwise a character
};

std::string keyTextOf(CursesInput input);

}  // namespace rs422
