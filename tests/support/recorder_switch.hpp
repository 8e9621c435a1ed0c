// SPDX-License-Identifier: MIT
// A recorder that hands every event on to the one a test installs, or drops it.
#pragma once

#include <string>

#include "session/event_recorder.hpp"

namespace rs422::testing {

class RecorderSwitch final : public EventRecorder {
 public:
  // Not owned: whoever installs a recorder keeps it alive while events may come. Null drops them.
  EventRecorder* target = nullptr;

  void linkChanged(const LinkEvent& e) override { pass(&EventRecorder::linkChanged, e); }
  void exchanged(const ExchangeEvent& e) override { pass(&EventRecorder::exchanged, e); }
  void failureHandled(const FailureEvent& e) override { pass(&EventRecorder::failureHandled, e); }
  void repeatEnded(const RepeatEndEvent& e) override { pass(&EventRecorder::repeatEnded, e); }
  void lateReplied(const LateEvent& e) override { pass(&EventRecorder::lateReplied, e); }
  void probed(const ProbeEvent& e) override { pass(&EventRecorder::probed, e); }
  void outageEnded(const OutageEvent& e) override { pass(&EventRecorder::outageEnded, e); }
  // This one returns a value, so it cannot go through pass; without a target the notice is empty.
  std::string takeNotice() override { return target != nullptr ? target->takeNotice() : ""; }

 private:
  // Event is deduced from both arguments, so a method paired with another's event does not
  // compile. The call through the member pointer is virtual and reaches the target's own override.
  template <typename Event>
  void pass(void (EventRecorder::*event)(const Event&), const Event& e) {
    if (target != nullptr) (target->*event)(e);
  }
};

}  // namespace rs422::testing
