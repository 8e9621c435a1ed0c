// One exchange of the tests: send the command message, wait for the reply, read it.
#pragma once

#include "session/context.hpp"

namespace rs422 {

void awaitReply(Context& ctx);

}  // namespace rs422
