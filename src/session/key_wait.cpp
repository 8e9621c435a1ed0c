// SPDX-License-Identifier: MIT
#include "session/key_wait.hpp"

namespace rs422 {

// The received bytes are moved before the sleep, not after it: a wake-up by the port comes
// back here at once, and one by a key goes to the key first.
void idleUntilInput(Context& ctx) {
  if (ctx.port.isOpen()) guarded(ctx, [&] { ctx.port.pullReceived(); });
  ctx.display.present(ctx.console, true);
  ctx.keyboard.waitForInput(ctx.port.isOpen(), -1.0);
}

std::string waitForKey(Context& ctx) {
  for (;;) {
    std::string key = ctx.keyboard.pollKey();
    if (!key.empty()) return key;
    idleUntilInput(ctx);
  }
}

std::string waitForKeyOnly(Context& ctx) {
  for (;;) {
    std::string key = ctx.keyboard.pollKey();
    if (!key.empty()) return key;
    ctx.display.present(ctx.console, true);
    ctx.keyboard.waitForInput(false, -1.0);
  }
}

}  // namespace rs422
