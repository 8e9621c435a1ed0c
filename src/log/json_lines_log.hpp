// SPDX-License-Identifier: MIT
// The exchange log: one JSON object a line for every event of the run, each written when
// its event happens. A write that fails stops the log and leaves one notice for the screen;
// the run goes on.
//
//   started  - the program's version, the settings the form starts from, the device of each
//              port
//   ended    - the exit status, or the signal that ended the run
//   the EventRecorder events - on-line, off-line, exchange, failure, repeat-end, probe
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "log/json_object.hpp"
#include "platform/local_time.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

class JsonLinesLog final : public EventRecorder {
 public:
  // Writes one line; returns the reason when it could not.
  using LineWriter = std::function<std::optional<std::string>(std::string_view line)>;

  JsonLinesLog(LineWriter writeLine, LocalTimeSource now);

  void started(std::string_view version, const SessionState& settings,
               const std::array<std::string, 4>& devices);
  void ended(int status, std::optional<int> signal);

  void linkChanged(const LinkEvent& event) override;
  void exchanged(const ExchangeEvent& event) override;
  void failureHandled(const FailureEvent& event) override;
  void repeatEnded(const RepeatEndEvent& event) override;
  void lateReplied(const LateEvent& event) override;
  void probed(const ProbeEvent& event) override;
  void outageEnded(const OutageEvent& event) override;
  std::string takeNotice() override;

 private:
  JsonObject record(std::string_view event);
  void write(const JsonObject& record);
  std::string deviceOf(std::string_view portSettings) const;

  LineWriter writeLine_;
  LocalTimeSource now_;
  std::array<std::string, 4> devices_;
  bool stopped_ = false;
  std::string notice_;
};

}  // namespace rs422
