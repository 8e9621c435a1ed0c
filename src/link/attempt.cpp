// SPDX-License-Identifier: MIT
#include "link/attempt.hpp"

#include "protocol/message_framing.hpp"

namespace rs422 {

// Must run before the first runAttempt, because judgeReply compares each reply with the expected
// one built here.
void prepareRun(SessionState& s) {
  s.ioErrorCount = 0;
  buildExpectedReply(s);
}

Verdict judgeReply(const SessionState& s) {
  // Tested first, so text in the session is not judged without a reply.
  if (s.replyReceived == 0.0F) return Verdict::noReply;
  return s.replyText == s.expectedReply ? Verdict::pass : Verdict::fail;
}

Attempt runAttempt(Context& ctx) {
  const ReplyTiming timing = awaitReply(ctx);
  return {judgeReply(ctx.session), timing};
}

}  // namespace rs422
