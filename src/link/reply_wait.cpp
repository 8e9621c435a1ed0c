// SPDX-License-Identifier: MIT
#include "link/reply_wait.hpp"

#include "link/on_line.hpp"

namespace rs422 {

// Sends the session's command message and collects the reply, leaving its text and arrival flag in
// the session. Off-line it sends nothing, shows an error and returns a timing with sent false.
ReplyTiming awaitReply(Context& ctx) {
  SessionState& s = ctx.session;
  if (s.onLine == 0) {
    ctx.console.moveCursor(22, 5);
    ctx.console.setColour(14, 1);
    ctx.console.writeLine("Error: 7K2T is Off-Line");
    ctx.console.moveCursor(23, 5);
    ctx.console.writeLine("Press any key to continue");
    s.replyReceived = 0.0F;
    return {};
  }
  s.responseSeconds = 0.0F;
  s.replyText.clear();
  guarded(ctx, [&] { ctx.port.sendText(s.commandMessage); });
  CollectedReply reply = collectReply(ctx);
  s.replyText = std::move(reply.text);
  // runSingleTest compares this with 0, so -1 counts as a reply.
  s.replyReceived = reply.arrived ? -1.0F : 0.0F;
  return {true, reply.monotonicSeconds};
}

}  // namespace rs422
