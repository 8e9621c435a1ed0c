// SPDX-License-Identifier: MIT
// The words of a failure as the form's recovery shows them, and its event for the log; the
// form's handler and the batch run's both record failures so.
//
//   standaloneFailureWords - the words shown alone on row 24, in place of the number and the
//                            name, for a port that is not there or not set up; empty for
//                            every other failure
//   shownFailureWords      - the words the recovery shows for a failure
//   closesLink             - whether the recovery closes the port and puts the link off-line
//   failureEvent           - the failure as the exchange log records it
#pragma once

#include <string_view>

#include "platform/failure.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

std::string_view standaloneFailureWords(Failure failure);
std::string_view shownFailureWords(Failure failure);
bool closesLink(Failure failure);
FailureEvent failureEvent(const PlatformFailure& failure);

}  // namespace rs422
