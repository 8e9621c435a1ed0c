// SPDX-License-Identifier: MIT
// The runs of one or more sessions, built from their events in order: from a log as it is
// read, or from a batch run as it runs, so that both give the same figures. Memory holds
// the finished runs' figures and the open runs' buckets, never the exchanges.
//
//   sessionStarted  - a session begins (the log's start line); ends any session still open
//   linkChanged     - going on-line (answered or not) or off-line
//   exchanged       - one exchange; a repeated test or batch run begins at its first
//   failureHandled  - a failure; one that ends the test cuts the open run there
//   repeatEnded     - the open repeated test or batch run ran to its end
//   sessionEnded    - the program ended, with its status or signal
//   finish          - ends what is open ("the log ends") and gives every run in order
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.hpp"
#include "report/run_figures.hpp"
#include "report/time_buckets.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

// The settings line of the batch summary: "ASCII, block check off, address 01, read WH".
std::string settingsSummary(std::string_view protocol, std::string_view blockCheck,
                            std::string_view address, std::string_view command,
                            std::string_view mnemonic, std::string_view value);

class ReportBuilder {
 public:
  void sessionStarted(const LocalTime& time, std::string_view source, std::string_view version,
                      std::string_view settings);
  void linkChanged(const LocalTime& time, bool goingOnLine, bool answered, std::string_view port,
                   std::string_view device);
  void exchanged(const LocalTime& time, const ExchangeEvent& exchange);
  void failureHandled(const LocalTime& time, const FailureEvent& failure);
  void lateReplied(const LocalTime& time, TestKind test);
  void repeatEnded(const LocalTime& time);
  void sessionEnded(const LocalTime& time, int status, std::optional<int> signal);
  std::vector<RunFigures> finish();

 private:
  struct OpenRun {
    RunFigures figures;
    TimeBuckets buckets;
    std::uint64_t order = 0;
    double lastMs = 0.0;
    std::optional<double> outageFrom;
  };
  OpenRun open(RunKind kind, const LocalTime& time);
  void add(OpenRun& run, const LocalTime& time, const ExchangeEvent& exchange);
  void close(std::optional<OpenRun>& run, const LocalTime& time, std::string ending);
  void closeSession(const LocalTime& time, const std::string& ending);
  double wallOf(OpenRun& run, const LocalTime& time);
  void beginOutage(OpenRun& run, const LocalTime& time);
  void endOutage(OpenRun& run, const LocalTime& time);

  std::string source_;
  int session_ = 0;
  std::string version_;
  std::string settings_;
  std::string port_;
  std::string device_;
  std::optional<OpenRun> repeat_;  // the open repeated test or batch run
  std::optional<OpenRun> single_;  // the single tests of the session
  std::vector<std::pair<std::uint64_t, RunFigures>> done_;
  std::uint64_t opened_ = 0;
  std::optional<LocalTime> last_;
};

}  // namespace rs422
