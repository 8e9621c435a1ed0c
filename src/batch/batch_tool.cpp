// SPDX-License-Identifier: MIT
#include "batch/batch_tool.hpp"

#include <cstdio>
#include <stdexcept>

#include "batch/batch_json.hpp"
#include "batch/batch_run.hpp"
#include "batch/batch_summary.hpp"
#include "batch/junit_report.hpp"
#include "batch/progress_line.hpp"
#include "link/on_line.hpp"
#include "platform/display.hpp"
#include "platform/keyboard.hpp"
#include "platform/shown_text.hpp"

namespace rs422 {

namespace {

// A batch run reads no keys: none is ever waiting, and a wait for one is a fault of the
// code, not something to spin on.
class NoKeyboard final : public Keyboard {
 public:
  std::string pollKey() override { return {}; }
  void waitForInput(int, double) override {
    throw std::logic_error("a batch run waited for a key");
  }
};

std::string timestampOf(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string deviceOf(const SessionState& s, const std::array<std::string, 4>& devices) {
  const char n = s.portDevice.empty() ? '1' : s.portDevice.back();
  return n >= '1' && n <= '4' ? devices[static_cast<std::size_t>(n - '1')] : std::string();
}

int statusOf(const BatchEnding& ending, const BatchTally& tally, const PassRateMinimum& minimum) {
  switch (ending.end) {
    case BatchEnd::notAnswered:
    case BatchEnd::linkFailed:
      return kBatchLinkFailed;
    case BatchEnd::stopped:
      return kSignalStatusBase + ending.signal;
    case BatchEnd::completed:
      break;
  }
  return meetsMinimum(tally.passes, tally.attempts, minimum) ? kBatchPassed : kBatchBelowMinimum;
}

// The line on standard error for a run that did not complete.
std::string troubleLine(const BatchReport& r) {
  std::string line = "rs422test: " + endingWords(r.ending);
  if (r.ending.end == BatchEnd::notAnswered) {
    line += " on " + r.portSettings + " (" + r.device + ")";
  } else if (r.ending.wentOnLine) {
    line += " after " + std::to_string(r.tally.attempts) + " of " + std::to_string(r.count) +
            " attempts";
  }
  // A control code would act on the terminal.
  return shownText(std::move(line)) + "\n";
}

void recordEnd(EventRecorder& recorder, const BatchReport& r) {
  const BatchTally& t = r.tally;
  recorder.repeatEnded({static_cast<std::int64_t>(t.attempts), static_cast<std::int64_t>(t.passes),
                        static_cast<std::int64_t>(t.failures),
                        static_cast<std::int64_t>(t.noReplies), passRateText(t.passes, t.attempts),
                        t.responses.summary()});
}

}  // namespace

int runBatchTool(const BatchPlatform& platform, const BatchRequest& request,
                 const BatchStreams& streams, EventRecorder& recorder) {
  SessionState session;
  startSession(request.settings, session);
  Console console;
  NoKeyboard keyboard;
  NullDisplay display;
  BatchTally tally;
  Context ctx{session,
              console,
              keyboard,
              platform.port,
              platform.clock,
              display,
              batchFailureHandler(tally),
              recorder};
  const std::string timestamp = streams.now ? timestampOf(streams.now()) : std::string();

  ProgressLine progress(request.job.count);
  BatchHooks hooks;
  hooks.stopSignal = streams.stopSignal;
  bool logStopped = false;
  hooks.notice = [&](std::string_view notice) {
    logStopped = true;
    const std::string erased = streams.progress ? progress.erase() : std::string();
    streams.err(erased + "rs422test: " + std::string(notice) + "\n");
  };
  if (streams.progress) {
    hooks.attemptEnded = [&](const BatchTally& t) {
      if (std::optional<std::string> line = progress.after(t, platform.clock.monotonicSeconds())) {
        streams.err(*line);
      }
    };
  }
  const BatchEnding ending = runBatch(ctx, request.job.count, tally, hooks);
  if (streams.progress) streams.err(progress.erase());

  BatchReport report{session,
                     portSettingsText(session),
                     deviceOf(session, request.devices),
                     request.job.count,
                     tally,
                     ending,
                     request.job.minimum,
                     statusOf(ending, tally, request.job.minimum)};
  if (ending.end != BatchEnd::completed) streams.err(troubleLine(report));
  if (ending.wentOnLine) recordEnd(recorder, report);
  // A record that CI cannot read whole must not pass for a good run.
  const auto recordStopped = [&report] {
    if (report.status == kBatchPassed) report.status = kBatchBelowMinimum;
  };
  const std::string notice = recorder.takeNotice();
  if (!notice.empty()) streams.err("rs422test: " + notice + "\n");
  if (logStopped || !notice.empty()) recordStopped();

  if (streams.writeReport) {
    if (std::optional<std::string> trouble = streams.writeReport(junitReport(report, timestamp))) {
      streams.err(shownText("rs422test: --junit " + *trouble) + "\n");
      recordStopped();
    }
  }
  if (std::optional<std::string> trouble =
          streams.out(request.job.json ? summaryJson(report) + "\n"
                                       : summaryText(report, streams.blockGlyphs))) {
    streams.err("rs422test: the summary could not be written to standard output: " + *trouble +
                "\n");
    recordStopped();
  }
  return report.status;
}

}  // namespace rs422
