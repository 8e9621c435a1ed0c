// SPDX-License-Identifier: MIT
// The one verdict on a reply, for the test that judges it.
//
//   single  - no reply, else an error when the reply's error code has words, else a pass;
//             the reply is not compared with the expected one
//   repeat  - no reply, else a pass when the reply equals the expected reply, else a fail
//   batch   - as the repeated test
#pragma once

#include <string_view>

#include "session/event_recorder.hpp"

namespace rs422 {

Verdict judgeReply(TestKind test, bool replied, std::string_view reply, std::string_view errorCode,
                   std::string_view expectedReply);

}  // namespace rs422
