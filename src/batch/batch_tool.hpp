// SPDX-License-Identifier: MIT
// rs422test --batch on a platform, the same on every system: a session from the start
// settings, going on-line and the attempts of the repeated test, and the outcome on the
// standard streams, in the JUnit report and in the exchange log. No form is drawn, no key
// is read, no terminal is needed.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_job.hpp"
#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"
#include "session/start_settings.hpp"

namespace rs422 {

struct BatchPlatform {
  SerialPort& port;
  Clock& clock;
};

struct BatchRequest {
  StartSettings settings;              // checked already: they start a session without a refusal
  std::array<std::string, 4> devices;  // of COM1 to COM4, for the summary
  BatchJob job;
};

using TextSink = std::function<void(std::string_view)>;
// Writes a text whole; the reason when it could not.
using TextWriter = std::function<std::optional<std::string>(std::string_view)>;

struct BatchStreams {
  TextWriter out;                   // the summary
  TextSink err;                     // the progress line and what went wrong
  bool progress = false;            // draw the progress line: err is a terminal, no --quiet
  std::function<int()> columns;     // the width of err's terminal, 0 when not known
  bool blockGlyphs = false;         // the histogram's bars in block characters (UTF-8)
  std::function<int()> stopSignal;  // a termination signal noted, or 0
  LocalTimeSource now;
  // Writes the JUnit report; the reason when it could not. Empty without --junit.
  std::function<std::optional<std::string>(std::string_view)> writeReport;
};

// The exit status: 0 when the pass rate reached its minimum, 1 below it, 3 when the link
// failed or the controller did not answer, 128 + the signal that stopped the run. A record
// that stopped (the log, the JUnit report, the summary on standard output) turns a 0 into 1.
int runBatchTool(const BatchPlatform& platform, const BatchRequest& request,
                 const BatchStreams& streams, EventRecorder& recorder);

}  // namespace rs422
