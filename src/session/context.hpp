// SPDX-License-Identifier: MIT
// The one context that reaches every operation: the session and the platform it drives.
#pragma once

#include <functional>

#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/display.hpp"
#include "platform/failure.hpp"
#include "platform/keyboard.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"
#include "session/session_state.hpp"

namespace rs422 {

struct Context;

// The installed handler of platform failures. It returns when the failed operation is to be
// performed again; otherwise it throws RestartRequest.
using FailureHandler = std::function<void(Context&, const PlatformFailure&)>;

struct Context {
  SessionState& session;
  Console& console;
  Keyboard& keyboard;
  SerialPort& port;
  Clock& clock;
  Display& display;
  FailureHandler failureHandler;
  EventRecorder& recorder;
};

// Unwinds every running operation to the main loop's restart point.
struct RestartRequest {};

// Runs a platform operation; a failure goes to the installed handler, and the operation is
// performed again as long as the handler returns.
template <typename Operation>
auto guarded(Context& ctx, Operation operation) -> decltype(operation()) {
  return retriedOnFailure(
      [&ctx](const PlatformFailure& failure) { ctx.failureHandler(ctx, failure); }, operation);
}

}  // namespace rs422
