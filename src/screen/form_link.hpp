// SPDX-License-Identifier: MIT
// The form's side of the link: the handler it gives an exchange, the on-line key, and the
// exchange of the tests with the off-line error.
//
//   FormExchangeHandler - failures go to the Context's installed handler (a device I/O error
//                         is shown on row 25 with the session as it is then, and the read
//                         goes on); the screen is shown before the wait for a reply, in a
//                         single exchange once the command has had a moment to leave; late
//                         bytes are counted and logged, and nothing shows them
//   toggleOnLine        - the on-line key: goes on-line while off-line, else closes the port;
//                         shows the status and records the event
//   exchangeCommand     - off-line: the error on rows 22 and 23 and nothing sent; else the
//                         command message out and its reply, timing and verdict into the
//                         session (replyText, replyReceived, responseSeconds)
#pragma once

#include <cstdint>
#include <optional>

#include "link/exchange.hpp"
#include "session/context.hpp"

namespace rs422 {

class FormExchangeHandler final : public ExchangeHandler {
 public:
  // `test` and `attempt`: the exchange it is given to (0: going on-line); late bytes are
  // counted in `lateCount` where there is one. A single exchange gives the command a moment
  // to leave before the screen is drawn; a repeated test leaves it out, so that its screen
  // changes merge into one frame an attempt.
  FormExchangeHandler(Context& ctx, TestKind test = TestKind::single, std::int64_t attempt = 0,
                      std::uint64_t* lateCount = nullptr)
      : ctx_(ctx),
        commandFirst_(test == TestKind::single),
        test_(test),
        attempt_(attempt),
        lateCount_(lateCount) {}
  void failed(const PlatformFailure& failure) override { ctx_.failureHandler(ctx_, failure); }
  void replyAwaited() override;
  void lateBytes(const LateBytes& late) override;

 private:
  Context& ctx_;
  bool commandFirst_;
  TestKind test_;
  std::int64_t attempt_;
  std::uint64_t* lateCount_;
};

void toggleOnLine(Context& ctx);
// Nothing when the link is off-line. Late bytes are counted in `lateCount` where given.
std::optional<ExchangeOutcome> exchangeCommand(Context& ctx, TestKind test,
                                               std::int64_t attempt = 1,
                                               std::uint64_t* lateCount = nullptr);

}  // namespace rs422
