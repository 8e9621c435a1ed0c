// SPDX-License-Identifier: MIT
// One attempt of a run of exchanges: the exchange, its timing and its verdict, written once
// for the form's repeated test and for a batch run; only what shows the outcome differs.
//
//   prepareRun  - the start of every run: the I/O error count from 0, the expected reply built
//   judgeReply  - the verdict on what awaitReply left in the session: pass when the reply
//                 equals the expected reply, fail when it differs, no reply
//   runAttempt  - one exchange (awaitReply) and its verdict
#pragma once

#include "link/reply_wait.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

struct Attempt {
  Verdict verdict = Verdict::noReply;  // pass, fail or noReply
  ReplyTiming timing;
};

void prepareRun(SessionState& session);
Verdict judgeReply(const SessionState& session);
Attempt runAttempt(Context& ctx);

}  // namespace rs422
