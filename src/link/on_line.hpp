// SPDX-License-Identifier: MIT
// Going on-line and off-line, and the timed receive that every exchange uses. Going on-line
// is shared by the on-line key and the batch run.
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

// The on-line key: goes on-line while off-line, else closes the port; shows the status.
void toggleOnLine(Context& ctx);
// Opens the port with the settings, sends the initialization message and collects the
// answer: on-line when it came, the port closed again when not. The event for the log.
LinkEvent goOnLine(Context& ctx);
float settlingSeconds(std::string_view baudText);
// Right after a send, with responseSeconds 0: waits for a first byte up to the reply limit,
// settles, and reads every byte waiting.
CollectedReply collectReply(Context& ctx);
// "COM1:9600,N,8,1,RS,LF" from the settings.
Text portSettingsText(const SessionState& session);

}  // namespace rs422
