// SPDX-License-Identifier: MIT
// A batch run's outages with --reconnect: after a failure that closes the port (the device
// gone or failed, or no device under the name), the run waits for the device to come back,
// trying the path the user gave every 0.1 s, idle in between, up to the seconds given, and
// goes on-line again as the on-line key does.
//
//   mendsByReconnect - whether a reconnect may mend the link after this failure
//   awaitLink        - the wait: on-line again, the time ran out, a signal came, or another
//                      failure that no wait mends
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "link/on_line.hpp"
#include "platform/clock.hpp"
#include "platform/failure.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

// One outage of the link during a batch run.
struct BatchOutage {
  std::int64_t attempt = 0;  // the attempt in flight, lost to it
  double startSeconds = 0;   // into the run, on the monotonic clock
  double seconds = 0;        // until on-line again, or until the wait ended
  PlatformFailure failure;   // what closed the port
  bool recovered = false;    // on-line again within the time
};

bool mendsByReconnect(Failure failure);

enum class LinkWait { onLine, timedOut, stopped, failed };

struct LinkWaitEnd {
  LinkWait end = LinkWait::timedOut;
  std::optional<PlatformFailure> failure;  // failed: the failure that ended the wait
  int signal = 0;                          // stopped: the signal
};

struct LinkToRestore {
  SerialPort& port;
  Clock& clock;
  EventRecorder& recorder;  // hears the going on-line that ends the wait
  const Text& portSettings;
  const Text& initMessage;
  float settlingSeconds = 0;
};

LinkWaitEnd awaitLink(const LinkToRestore& link, double seconds,
                      const std::function<int()>& stopSignal);

}  // namespace rs422
