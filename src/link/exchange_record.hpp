// An exchange of the tests as the exchange log records it, taken from the session once the
// test has shown its outcome.
//
//   singleExchange  - the single test's verdict: an error reply with words, else a pass
//   repeatExchange  - the repeated test's verdict: the reply equal to the expected one or not
#pragma once

#include "link/reply_wait.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

ExchangeEvent singleExchange(const SessionState& session, const ReplyTiming& timing);
ExchangeEvent repeatExchange(const SessionState& session, const ReplyTiming& timing,
                             std::int32_t attempt);

}  // namespace rs422
