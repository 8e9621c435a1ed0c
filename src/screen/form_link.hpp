// SPDX-License-Identifier: MIT
// The form's side of the link: the handler it gives an exchange, the on-line key, and the
// exchange of the tests with the off-line error.
//
//   FormExchangeHandler - failures go to the Context's installed handler (a device I/O error
//                         is shown on row 25 with the session as it is then, and the read
//                         goes on); the screen is shown before the wait for a reply, in a
//                         single exchange once the command has had a moment to leave; late
//                         bytes are counted and logged, and nothing shows them; the drawing
//                         that a command goes ahead of is done before anything else draws
//   toggleOnLine        - the on-line key: goes on-line while off-line, else closes the port;
//                         shows the status and records the event
//   exchangeCommand     - off-line: the error on rows 22 and 23 and nothing sent; else the
//                         command message out and its reply, timing and verdict into the
//                         session (replyText, replyReceived, responseSeconds). The drawing it
//                         is given comes first on the console model, and after the command on
//                         the wire: no frame is shown in between, so nobody sees the order
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "link/exchange.hpp"
#include "session/context.hpp"

namespace rs422 {

class FormExchangeHandler final : public ExchangeHandler {
 public:
  // `test` and `attempt`: the exchange it is given to (0: going on-line); late bytes are
  // counted in `lateCount` where there is one. A single exchange gives the command a moment
  // to leave before the screen is drawn; a repeated test leaves it out, so that its screen
  // changes merge into one frame an attempt.
  // `drawing`: what the form draws before the command, done at the first failure or once the
  // command is out, whichever comes first.
  FormExchangeHandler(Context& ctx, TestKind test = TestKind::single, std::int64_t attempt = 0,
                      std::uint64_t* lateCount = nullptr, std::function<void()> drawing = {})
      : ctx_(ctx),
        commandFirst_(test == TestKind::single),
        test_(test),
        attempt_(attempt),
        lateCount_(lateCount),
        drawing_(std::move(drawing)) {}
  void failed(const PlatformFailure& failure) override {
    drawPending();
    ctx_.failureHandler(ctx_, failure);
  }
  void replyAwaited() override;
  void lateBytes(const LateBytes& late) override;

 private:
  void drawPending() {
    if (drawing_) std::exchange(drawing_, {})();
  }

  Context& ctx_;
  bool commandFirst_;
  TestKind test_;
  std::int64_t attempt_;
  std::uint64_t* lateCount_;
  std::function<void()> drawing_;
};

void toggleOnLine(Context& ctx);
// Nothing when the link is off-line. Late bytes are counted in `lateCount` where given.
std::optional<ExchangeOutcome> exchangeCommand(Context& ctx, TestKind test,
                                               std::int64_t attempt = 1,
                                               std::uint64_t* lateCount = nullptr,
                                               std::function<void()> drawing = {});

}  // namespace rs422
