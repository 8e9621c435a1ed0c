// SPDX-License-Identifier: MIT
// A batch run: going on-line as the on-line key does, tried up to a number of times, then the
// exchanges of the repeated test, until the count, a termination signal or a failure of the
// link. What it finds goes
// to the tally and the exchange log; showing it is the caller's.
//
// Its handler of platform failures is the unattended one (link/unattended_handler.hpp): a
// device I/O error is counted and the read performed again, as on the form; an overflow
// loses the attempt in flight, which counts as a failure, and the run goes on; any other
// failure ends the run. An overflow while going on-line is a failed
// try. With a reconnect time, a failure that closes the port loses the attempt in flight too,
// and the run waits that long for the device to come back (batch/batch_reconnect.hpp), then
// goes on to its count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/batch_reconnect.hpp"
#include "link/exchange_tally.hpp"
#include "platform/clock.hpp"
#include "platform/failure.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"
#include "session/session_state.hpp"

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
  int onLineTries = 0;                     // initialization messages sent, the answered one too
  double onLineSeconds = 0.0;              // monotonic, spent going on-line, every try
  std::optional<Text> lastFailedReply;     // the last reply that was not the expected one
  std::uint64_t lastFailedAttempt = 0;     // its attempt, from 1
  int signal = 0;                          // stopped: the signal
  std::optional<PlatformFailure> failure;  // linkFailed: what failed
  std::vector<BatchOutage> outages;        // with a reconnect time: each, in order
};

struct BatchHooks {
  std::function<int()> stopSignal;                         // a termination signal noted, or 0
  std::function<void(const ExchangeTally&)> attemptEnded;  // after every attempt
  std::function<void(std::string_view)> notice;            // the exchange log's one notice
  std::optional<double> reconnectSeconds;                  // how long an outage may last
};

struct BatchLink {
  SerialPort& port;
  Clock& clock;
  EventRecorder& recorder;
  float lateGraceSeconds = 0.0F;  // after a missing reply, for a late one
};

// Builds the session's messages and expected reply; goes on-line in at most `initTries`
// tries; the tally holds what ran, the ending says why it stopped.
BatchEnding runBatch(const BatchLink& link, SessionState& session, std::uint64_t count,
                     int initTries, ExchangeTally& tally, const BatchHooks& hooks);

}  // namespace rs422
