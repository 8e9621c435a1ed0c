// SPDX-License-Identifier: MIT
#include "log/json_parts.hpp"

#include "log/json_text.hpp"
#include "protocol/message_framing.hpp"
#include "session/failure_words.hpp"

namespace rs422 {

// Builds small JSON objects through the chained setters of JsonObject. Members come out in the
// order of the calls, so the order here is the order of the keys in the written line. Each
// function only reads its argument and returns a fresh object that the caller can nest in another.
JsonObject bytesObject(std::string_view bytes) {
  JsonObject object;
  object.bytes("text", bytes).text("hex", hexBytes(bytes));
  return object;
}

// Figures such as the baud rate stay JSON texts, as the session holds them; only the protocol
// number and the block check flag are put into words here, any flag but 0 reading "on".
JsonObject settingsObject(const SessionState& s) {
  JsonObject settings;
  settings.text("port", s.portName)
      .text("device", s.portDevice)
      .text("baud", s.baudText)
      .text("parity", s.parityLetter)
      .text("data_bits", s.dataBitsText)
      .text("protocol", protocolName(s.protocolNumber))
      .text("block_check", s.blockCheckOn == 0 ? "off" : "on")
      .text("address", s.addressText)
      .text("command", s.commandLetter)
      .text("mnemonic", s.mnemonic)
      .text("value", s.dataValueText)
      .text("mode", s.modeText)
      .text("expect", s.expectedData);
  return settings;
}

JsonObject responseObject(const ResponseSummary& r) {
  JsonObject times;
  times.integer("count", static_cast<std::int64_t>(r.count));
  // With no responses the keys stay the same and in the same order, but null, so that nobody takes
  // a 0 for a measured time.
  if (r.count == 0) {
    for (std::string_view key : {"min", "mean", "median", "p95", "p99", "max"}) times.null(key);
    return times;
  }
  times.integer("min", r.minimum)
      .real("mean", r.mean, 1)
      .integer("median", r.median)
      .integer("p95", r.percentile95)
      .integer("p99", r.percentile99)
      .integer("max", r.maximum);
  return times;
}

// The device is an empty text when the failure was raised with a detail alone.
JsonObject failureObject(const PlatformFailure& failure) {
  JsonObject object;
  object.integer("number", failure.number())
      .text("name", failureEvent(failure).words)
      .text("device", failure.device())
      .text("reason", failure.reason());
  return object;
}

}  // namespace rs422
