// SPDX-License-Identifier: MIT
#include "session/recorder_fan_out.hpp"

namespace rs422 {

// Passes each event to the recorders in the order they were added, through pointers the caller
// must keep valid. With no recorders, events go nowhere and the notice is empty.
void RecorderFanOut::linkChanged(const LinkEvent& event) {
  for (EventRecorder* r : recorders_) r->linkChanged(event);
}

void RecorderFanOut::exchanged(const ExchangeEvent& event) {
  for (EventRecorder* r : recorders_) r->exchanged(event);
}

void RecorderFanOut::failureHandled(const FailureEvent& event) {
  for (EventRecorder* r : recorders_) r->failureHandled(event);
}

void RecorderFanOut::repeatEnded(const RepeatEndEvent& event) {
  for (EventRecorder* r : recorders_) r->repeatEnded(event);
}

void RecorderFanOut::lateReplied(const LateEvent& event) {
  for (EventRecorder* r : recorders_) r->lateReplied(event);
}

void RecorderFanOut::outageEnded(const OutageEvent& event) {
  for (EventRecorder* r : recorders_) r->outageEnded(event);
}

std::string RecorderFanOut::takeNotice() {
  for (EventRecorder* r : recorders_) {
    // Stops at the first notice found, so the recorders after it are not asked and keep theirs for
    // a later call.
    if (std::string notice = r->takeNotice(); !notice.empty()) return notice;
  }
  return {};
}

}  // namespace rs422
