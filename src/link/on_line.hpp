// Going on-line and off-line, and the timed receive that every exchange uses.
#pragma once

#include <string_view>

#include "session/context.hpp"

namespace rs422 {

inline constexpr float kReplyLimitSeconds = 2.0F;

struct CollectedReply {
  bool arrived = false;
  Text text;
  // The span of responseSeconds on the monotonic clock, at its full resolution.
  double monotonicSeconds = 0.0;
};

void toggleOnLine(Context& ctx);
float settlingSeconds(std::string_view baudText);
// Right after a send, with responseSeconds 0: waits for a first byte up to the reply limit,
// settles, and reads every byte waiting.
CollectedReply collectReply(Context& ctx);
// "COM1:9600,N,8,1,RS,LF" from the settings.
Text portSettingsText(const SessionState& session);

}  // namespace rs422
