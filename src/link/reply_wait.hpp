// SPDX-License-Identifier: MIT
// One exchange of the tests: send the command message, wait for the reply, read it.
#pragma once

#include "session/context.hpp"

namespace rs422 {

// What an exchange measured beyond the session's fields.
struct ReplyTiming {
  bool sent = false;              // false: the link was off-line and nothing went out
  double monotonicSeconds = 0.0;  // responseSeconds on the monotonic clock
};

ReplyTiming awaitReply(Context& ctx);

}  // namespace rs422
