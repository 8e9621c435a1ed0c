// SPDX-License-Identifier: MIT
#include "link/verdict.hpp"

#include "protocol/reply_interpretation.hpp"

namespace rs422 {

// Tests for a missing reply first, so the reply and error code are not consulted without one. Only
// the single test looks at the error code.
Verdict judgeReply(TestKind test, bool replied, std::string_view reply, std::string_view errorCode,
                   std::string_view expectedReply) {
  if (!replied) return Verdict::noReply;
  if (test == TestKind::single) {
    return replyErrorWords(errorCode).empty() ? Verdict::pass : Verdict::error;
  }
  return reply == expectedReply ? Verdict::pass : Verdict::fail;
}

}  // namespace rs422
