// SPDX-License-Identifier: MIT
#include "session/key_wait.hpp"

namespace rs422 {

void idleUntilInput(Context& ctx) {
  ctx.display.present(ctx.console, true);
  const int portDescriptor = ctx.port.isOpen() ? ctx.port.pollDescriptor() : -1;
  ctx.keyboard.waitForInput(portDescriptor, -1.0);
  if (ctx.port.isOpen()) guarded(ctx, [&] { ctx.port.pullReceived(); });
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
    ctx.keyboard.waitForInput(-1, -1.0);
  }
}

}  // namespace rs422
