// SPDX-License-Identifier: MIT
// The report's builder fed by a run as it happens: the events that the exchange log writes,
// with the same local times, so that a batch run's own report gives the figures that
// rs422report gives from its log.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.hpp"
#include "report/report_builder.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

class ReportRecorder final : public EventRecorder {
 public:
  // `source` names the run's log on the page (or what stands for it).
  ReportRecorder(ReportBuilder& builder, LocalTimeSource now, std::string source);

  void started(std::string_view version, const SessionState& settings,
               const std::array<std::string, 4>& devices);
  void ended(int status, std::optional<int> signal);

  void linkChanged(const LinkEvent& event) override;
  void exchanged(const ExchangeEvent& event) override;
  void failureHandled(const FailureEvent& event) override;
  void repeatEnded(const RepeatEndEvent& event) override;
  void lateReplied(const LateEvent& event) override;
  // A probe belongs to no run; an outage shows already from its failure and the going
  // on-line that ends it, as when the report reads the log.
  void probed(const ProbeEvent&) override {}
  void outageEnded(const OutageEvent&) override {}
  std::string takeNotice() override { return {}; }

 private:
  ReportBuilder& builder_;
  LocalTimeSource now_;
  std::string source_;
  std::array<std::string, 4> devices_;
};

}  // namespace rs422
