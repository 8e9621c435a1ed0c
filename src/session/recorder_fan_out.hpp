// SPDX-License-Identifier: MIT
// Several recorders as one: every event goes to each, in the order they were added, and
// their notices come back one at a time, the first recorder's first. The exchange log, the
// CSV file and the batch run's report listen to the same run through it.
#pragma once

#include <string>
#include <vector>

#include "session/event_recorder.hpp"

namespace rs422 {

class RecorderFanOut final : public EventRecorder {
 public:
  void add(EventRecorder& recorder) { recorders_.push_back(&recorder); }
  bool empty() const { return recorders_.empty(); }

  void linkChanged(const LinkEvent& event) override;
  void exchanged(const ExchangeEvent& event) override;
  void failureHandled(const FailureEvent& event) override;
  void repeatEnded(const RepeatEndEvent& event) override;
  void lateReplied(const LateEvent& event) override;
  void outageEnded(const OutageEvent& event) override;
  std::string takeNotice() override;

 private:
  std::vector<EventRecorder*> recorders_;
};

}  // namespace rs422
