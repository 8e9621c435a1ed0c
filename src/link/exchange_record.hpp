// SPDX-License-Identifier: MIT
// An exchange of the tests as the exchange log records it, taken from the session once the
// test has shown its outcome.
//
//   singleExchange  - the single test's verdict: an error reply with words, else a pass
//   repeatExchange  - an attempt of the repeated test or of a batch run, with its verdict
#pragma once

#include "link/attempt.hpp"
#include "link/reply_wait.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

ExchangeEvent singleExchange(const SessionState& session, const ReplyTiming& timing);
ExchangeEvent repeatExchange(const SessionState& session, const Attempt& attempt,
                             std::int64_t number, TestKind test = TestKind::repeat);

}  // namespace rs422
