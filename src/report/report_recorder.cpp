// SPDX-License-Identifier: MIT
#include "report/report_recorder.hpp"

#include <utility>

#include "platform/port_settings.hpp"
#include "protocol/message_framing.hpp"

namespace rs422 {

// Stamps each event it passes on with the local time from now_() and hands it to the one builder,
// which turns the events into runs. The builder is held by reference, so it must outlive the
// recorder. started() has to come before the first linkChanged(), because it stores the device
// names that the port lookup there reads.
ReportRecorder::ReportRecorder(ReportBuilder& builder, LocalTimeSource now, std::string source)
    : builder_(builder), now_(std::move(now)), source_(std::move(source)) {}

void ReportRecorder::started(std::string_view version, const SessionState& s,
                             const std::array<std::string, 4>& devices) {
  devices_ = devices;
  builder_.sessionStarted(
      now_(), source_, version,
      settingsSummary(protocolName(s.protocolNumber), s.blockCheckOn == 0 ? "off" : "on",
                      s.addressText, s.commandLetter, s.mnemonic, s.dataValueText));
}

void ReportRecorder::ended(int status, std::optional<int> signal) {
  builder_.sessionEnded(now_(), status, signal);
}

void ReportRecorder::linkChanged(const LinkEvent& event) {
  const std::string_view port = event.portSettings;
  // The device is looked up by the port's name alone, the part before the first colon:
  // "COM1:9600,N,8,1,RS,LF" gives "COM1". Without a colon, find returns npos and substr keeps the
  // whole text.
  builder_.linkChanged(now_(), event.goingOnLine, event.answered, port,
                       deviceOfPort(devices_, port.substr(0, port.find(':'))));
}

void ReportRecorder::exchanged(const ExchangeEvent& event) {
  // The log keeps whole microseconds; so does the report, from either.
  ExchangeEvent kept = event;
  // For example, a response of 12345 whole microseconds goes on as 0.012345 s.
  kept.responseSeconds = static_cast<double>(microsecondsOf(event.responseSeconds)) / 1e6;
  builder_.exchanged(now_(), kept);
}

void ReportRecorder::failureHandled(const FailureEvent& event) {
  builder_.failureHandled(now_(), event);
}

void ReportRecorder::repeatEnded(const RepeatEndEvent&) {
  builder_.repeatEnded(now_());
}

void ReportRecorder::lateReplied(const LateEvent& event) {
  builder_.lateReplied(now_(), event.test);
}

}  // namespace rs422
