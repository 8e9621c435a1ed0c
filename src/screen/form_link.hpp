// SPDX-License-Identifier: MIT
// The form's side of the link: the handler it gives an exchange, the on-line key, and the
// exchange of the tests with the off-line error.
//
//   FormExchangeHandler - failures go to the Context's installed handler (a device I/O error
//                         is shown on row 25 with the session as it is then, and the read
//                         goes on); the screen is shown before the wait for a reply, in a
//                         single exchange once the command has had a moment to leave
//   toggleOnLine        - the on-line key: goes on-line while off-line, else closes the port;
//                         shows the status and records the event
//   exchangeCommand     - off-line: the error on rows 22 and 23 and nothing sent; else the
//                         command message out and its reply, timing and verdict into the
//                         session (replyText, replyReceived, responseSeconds)
#pragma once

#include <optional>

#include "link/exchange.hpp"
#include "session/context.hpp"

namespace rs422 {

class FormExchangeHandler final : public ExchangeHandler {
 public:
  // `commandFirst`: the command has a moment to leave before the screen is drawn; a
  // repeated test leaves it out, so that its screen changes merge into one frame an attempt.
  explicit FormExchangeHandler(Context& ctx, bool commandFirst = true)
      : ctx_(ctx), commandFirst_(commandFirst) {}
  void failed(const PlatformFailure& failure) override { ctx_.failureHandler(ctx_, failure); }
  void replyAwaited() override;

 private:
  Context& ctx_;
  bool commandFirst_;
};

void toggleOnLine(Context& ctx);
// Nothing when the link is off-line.
std::optional<ExchangeOutcome> exchangeCommand(Context& ctx, TestKind test);

}  // namespace rs422
