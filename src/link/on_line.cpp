// SPDX-License-Identifier: MIT
#include "link/on_line.hpp"

namespace rs422 {

// Opens the port, sends the initialization message through runExchange and copies what came back
// into the log event. The port stays open only when a reply came.
Text portSettingsText(const SessionState& s) {
  return s.portDevice + ":" + s.baudText + "," + s.parityLetter + "," + s.dataBitsText + ",1,RS,LF";
}

OnLineOutcome goOnLine(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                       const Text& portSettings, const Text& initMessage, float settling,
                       const std::function<int()>& stopSignal) {
  OnLineOutcome outcome;
  LinkEvent& event = outcome.event;
  event.portSettings = portSettings;
  guarded(handler, [&] { port.openPort(portSettings); });
  event.sent = initMessage;
  ExchangeRequest request;
  // The late grace keeps its default of 0, so an answer after the limit is not listened for.
  request.message = initMessage;
  request.settlingSeconds = settling;
  request.stopSignal = stopSignal;
  const ExchangeOutcome answer = runExchange(port, clock, handler, request);
  // Any reply counts as an answer; the exchange's verdict is not consulted.
  event.answered = answer.replied;
  event.answer = answer.reply;
  event.responseSeconds = answer.firstByteSeconds;
  outcome.responseSeconds = answer.responseSeconds;
  if (!answer.replied) port.closePort();
  return outcome;
}

}  // namespace rs422
