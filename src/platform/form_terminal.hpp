// SPDX-License-Identifier: MIT
// The terminal or console that the form is drawn on and its keys read from, taken over
// while it lives.
//
//   restore        - gives it back as it was; safe to call more than once
//   restoreCleared - restore, then leave the screen cleared in the given PC colours
#pragma once

#include "platform/display.hpp"
#include "platform/keyboard.hpp"

namespace rs422 {

class FormTerminal : public Display, public Keyboard {
 public:
  virtual void restore() = 0;
  virtual void restoreCleared(int foreground, int background) = 0;
};

}  // namespace rs422
