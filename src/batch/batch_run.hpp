// SPDX-License-Identifier: MIT
// A batch run on the Context: going on-line as the on-line key does, then the attempts of
// the repeated test, until the count, a termination signal or a failure of the link. What
// it finds goes to the tally and the exchange log; showing it is the caller's.
//
//   batchFailureHandler - the run's handler of platform failures: a device I/O error is
//                         counted and the read performed again, as on the form; an
//                         overflow loses the attempt in flight, which counts as a failure,
//                         and the run goes on; any other failure ends the run
//   runBatch            - the run; the tally holds what ran, the ending says why it stopped
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "batch/batch_tally.hpp"
#include "session/context.hpp"

namespace rs422 {

enum class BatchEnd {
  completed,    // every attempt ran
  stopped,      // a termination signal, after the attempt in flight
  notAnswered,  // the controller did not answer the initialization message
  linkFailed,   // the port could not be opened, or failed during the run
};

struct BatchEnding {
  BatchEnd end = BatchEnd::completed;
  bool wentOnLine = false;                 // the controller answered the initialization
  int signal = 0;                          // stopped: the signal
  std::optional<PlatformFailure> failure;  // linkFailed: what failed
};

struct BatchHooks {
  std::function<int()> stopSignal;                      // a termination signal noted, or 0
  std::function<void(const BatchTally&)> attemptEnded;  // after every attempt
  std::function<void(std::string_view)> notice;         // the exchange log's one notice
};

FailureHandler batchFailureHandler(BatchTally& tally);

// Needs the Context's handler to be batchFailureHandler of the same tally.
BatchEnding runBatch(Context& ctx, std::uint64_t count, BatchTally& tally, const BatchHooks& hooks);

}  // namespace rs422
