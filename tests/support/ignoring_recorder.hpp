// SPDX-License-Identifier: MIT
// The base of a test's recorder that keeps some events only: it overrides those, and every
// other event is dropped here, on purpose. The program's recorders say what they do with
// each event themselves.
#pragma once

#include <string>

#include "session/event_recorder.hpp"

namespace rs422::testing {

class IgnoringRecorder : public EventRecorder {
 public:
  void linkChanged(const LinkEvent&) override {}
  void exchanged(const ExchangeEvent&) override {}
  void failureHandled(const FailureEvent&) override {}
  void repeatEnded(const RepeatEndEvent&) override {}
  void lateReplied(const LateEvent&) override {}
  void probed(const ProbeEvent&) override {}
  void outageEnded(const OutageEvent&) override {}
  std::string takeNotice() override { return {}; }
};

}  // namespace rs422::testing
