// SPDX-License-Identifier: MIT
// The exchange handler of a run that nobody watches (a batch run, a scan): every failure goes
// to the log, marked as closing the link or not. A device I/O error is counted where the run
// keeps its count and the read performed again, as on the form; an overflow throws
// ExchangeLost, since the reply in flight went with the bytes it lost, and the run says what
// that costs it; any other failure throws LinkLost.
#pragma once

#include <cstdint>

#include "link/exchange.hpp"
#include "platform/failure.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

// The exchange in flight is lost; the run goes on.
struct ExchangeLost {
  PlatformFailure failure;
};
// The link failed; the run ends, or waits for the device to come back.
struct LinkLost {
  PlatformFailure failure;
};

class UnattendedHandler : public ExchangeHandler {
 public:
  UnattendedHandler(EventRecorder& recorder, std::uint64_t& ioErrors)
      : recorder_(recorder), ioErrors_(ioErrors) {}

  void failed(const PlatformFailure& failure) final;

 protected:
  EventRecorder& recorder() { return recorder_; }

 private:
  EventRecorder& recorder_;
  std::uint64_t& ioErrors_;
};

}  // namespace rs422
