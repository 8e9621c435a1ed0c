// SPDX-License-Identifier: MIT
// Going on-line, shared by the form's on-line key and the batch run: open the port with the
// settings, send the initialization message and collect the answer. On-line when it came;
// the port is closed again when not. Draws nothing.
#pragma once

#include <functional>

#include "link/exchange.hpp"
#include "session/event_recorder.hpp"
#include "session/session_state.hpp"

namespace rs422 {

struct OnLineOutcome {
  LinkEvent event;               // for the log; event.answered: the link is on-line
  float responseSeconds = 0.0F;  // to the answer's first byte, on the time-of-day clock
};

// `stopSignal` (may be empty) ends the wait for the answer at once when it gives a signal, as
// a batch run's stop request does: a stopped run waits for no answer.
OnLineOutcome goOnLine(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                       const Text& portSettings, const Text& initMessage, float settling,
                       const std::function<int()>& stopSignal = {});

// "COM1:9600,N,8,1,RS,LF" from the settings.
Text portSettingsText(const SessionState& session);

}  // namespace rs422
