// SPDX-License-Identifier: MIT
#include "session/failure_words.hpp"

namespace rs422 {

// Turns a failure into the words for the screen and the event for the log. The words here also
// classify: a failure that has them closes the link, so a case added here changes both.
std::string_view standaloneFailureWords(Failure failure) {
  switch (failure) {
    case Failure::portNotOpen:
      return "RS422 Card is not configured";
    case Failure::portInUse:
      return "Com Port is already opened";
    case Failure::badPortSettings:
      return "Com Port does not exist";
    case Failure::deviceUnavailable:
      return "Wrong Com Port";
    default:
      return {};
  }
}

bool closesLink(Failure failure) {
  // A timeout and a device fault close the link without having words of their own above; an I/O
  // error leaves it open.
  return failure == Failure::deviceTimeout || failure == Failure::deviceFault ||
         !standaloneFailureWords(failure).empty();
}

std::string_view shownFailureWords(Failure failure) {
  if (failure == Failure::deviceIoError) return "Device I/O error";
  if (failure == Failure::deviceTimeout) return "Device Timeout";
  const std::string_view words = standaloneFailureWords(failure);
  return words.empty() ? failureName(failure) : words;
}

FailureEvent failureEvent(const PlatformFailure& failure) {
  return {failure.number(), Text(shownFailureWords(failure.failure())), failure.device(),
          failure.reason(), closesLink(failure.failure())};
}

}  // namespace rs422
