// SPDX-License-Identifier: MIT
// Where the console model is shown. The terminal draws it; tests use NullDisplay.
#pragma once

#include "platform/console.hpp"

namespace rs422 {

class Display {
 public:
  virtual ~Display() = default;
  // Shows what changed in the model. `beforeWait` is set when the program is about to
  // sleep, so the screen must be complete; otherwise the display may skip a frame.
  virtual void present(const Console& console, bool beforeWait) = 0;
};

class NullDisplay final : public Display {
 public:
  void present(const Console&, bool) override {}
};

}  // namespace rs422
