// SPDX-License-Identifier: MIT
// A recorder that hands every event on to the one a test installs, or drops it.
#pragma once

#include "session/event_recorder.hpp"

namespace rs422::testing {

class RecorderSwitch final : public EventRecorder {
 public:
  EventRecorder* target = nullptr;

  void linkChanged(const LinkEvent& event) override {
    if (target != nullptr) target->linkChanged(event);
  }
  void exchanged(const ExchangeEvent& event) override {
    if (target != nullptr) target->exchanged(event);
  }
  void failureHandled(const FailureEvent& event) override {
    if (target != nullptr) target->failureHandled(event);
  }
  void repeatEnded(const RepeatEndEvent& event) override {
    if (target != nullptr) target->repeatEnded(event);
  }
  void lateReplied(const LateEvent& event) override {
    if (target != nullptr) target->lateReplied(event);
  }
  void probed(const ProbeEvent& event) override {
    if (target != nullptr) target->probed(event);
  }
  void outageEnded(const OutageEvent& event) override {
    if (target != nullptr) target->outageEnded(event);
  }
  std::string takeNotice() override { return target != nullptr ? target->takeNotice() : ""; }
};

}  // namespace rs422::testing
