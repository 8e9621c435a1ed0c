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

  void linkChanged(const LinkEvent& e) override { toEach(&EventRecorder::linkChanged, e); }
  void exchanged(const ExchangeEvent& e) override { toEach(&EventRecorder::exchanged, e); }
  void failureHandled(const FailureEvent& e) override { toEach(&EventRecorder::failureHandled, e); }
  void repeatEnded(const RepeatEndEvent& e) override { toEach(&EventRecorder::repeatEnded, e); }
  void lateReplied(const LateEvent& e) override { toEach(&EventRecorder::lateReplied, e); }
  void probed(const ProbeEvent& e) override { toEach(&EventRecorder::probed, e); }
  void outageEnded(const OutageEvent& e) override { toEach(&EventRecorder::outageEnded, e); }
  std::string takeNotice() override {
    for (EventRecorder* r : recorders_) {
      if (std::string notice = r->takeNotice(); !notice.empty()) return notice;
    }
    return {};
  }

 private:
  template <typename Event>
  void toEach(void (EventRecorder::*event)(const Event&), const Event& e) {
    for (EventRecorder* r : recorders_) (r->*event)(e);
  }

  std::vector<EventRecorder*> recorders_;
};

}  // namespace rs422
