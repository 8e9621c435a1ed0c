// SPDX-License-Identifier: MIT
#include "platform/windows/termination_notice.hpp"

#include <atomic>

#include "platform/termination.hpp"

namespace rs422 {
namespace {

// Reached from the control handler's own thread.
std::atomic<int> noted{0};

}  // namespace

// Made on first use, which may be on the handler's thread: a local static is made once.
HANDLE terminationEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void noteTermination(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
  SetEvent(terminationEvent());
}

int pendingTermination() {
  return noted;
}

void throwIfTerminationNoted() {
  if (const int signal = pendingTermination(); signal != 0) throw TerminationRequest{signal};
}

}  // namespace rs422
