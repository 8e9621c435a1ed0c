// SPDX-License-Identifier: MIT
#include "batch/batch_tool.hpp"

#include "batch/batch_json.hpp"
#include "batch/batch_run.hpp"
#include "batch/batch_summary.hpp"
#include "batch/junit_report.hpp"
#include "batch/progress_line.hpp"
#include "link/on_line.hpp"
#include "log/iso_time.hpp"
#include "log/shown_bytes.hpp"
#include "platform/port_settings.hpp"
#include "platform/shown_text.hpp"
#include "protocol/message_framing.hpp"

namespace rs422 {

namespace {

// The JUnit report's timestamp: to the second, with the offset from UTC.
std::string timestampOf(const LocalTime& t) {
  // Relies on isoTime writing a point and six digits. The point and the digits are 7 characters,
  // so "19:06:46.123456+01:00" becomes "19:06:46+01:00".
  const std::string full = isoTime(t);
  const std::size_t fraction = full.find('.');
  return full.substr(0, fraction) + full.substr(fraction + 7);
}

int statusOf(const BatchEnding& ending, const ExchangeTally& tally,
             const PassRateMinimum& minimum) {
  // How the run ended comes before its pass rate: a stopped or failed run is not judged by the
  // attempts it managed. Signal 2 gives 128 + 2 = 130.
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
  // Without an answer the port settings and the device are what the user has to check, so they are
  // named. A link that failed before going on-line gets neither addition, as no attempt had begun.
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
  const ExchangeTally& t = r.tally;
  recorder.repeatEnded(repeatEnd(t, passRateText(t.passes, t.attempts)));
}

}  // namespace

int runBatchTool(const BatchPlatform& platform, const BatchRequest& request,
                 const BatchStreams& streams, EventRecorder& recorder) {
  SessionState session;
  startSession(request.settings, session);
  ExchangeTally tally;
  // Taken before going on-line, so the start time covers the tries too. The summary and the JUnit
  // report both use this one reading.
  const std::optional<LocalTime> started =
      streams.now ? std::optional<LocalTime>(streams.now()) : std::nullopt;

  if (!request.settings.expect) {
    // Without expected data a pass is the bare reply, which few controllers send.
    const std::string reply = expectedReply(session.protocolNumber, session.addressText,
                                            session.mnemonic, session.expectedData);
    streams.err("rs422test: no expected data (--expect): a pass is the reply " + shownBytes(reply) +
                "\n");
  }

  ProgressLine progress(request.job.count);
  // Asked anew at each drawing, so a terminal resized during the run is followed. Unknown is 0,
  // which leaves the line uncut.
  const auto columns = [&streams] { return streams.columns ? streams.columns() : 0; };
  BatchHooks hooks;
  hooks.stopSignal = streams.stopSignal;
  hooks.reconnectSeconds = request.job.reconnectSeconds;
  bool logStopped = false;
  // The notice can come while the progress line stands on the terminal, so that line is blanked
  // first and the notice starts on it. The flag is kept for the exit status, settled after the
  // run.
  hooks.notice = [&](std::string_view notice) {
    logStopped = true;
    const std::string erased = streams.progress ? progress.erase(columns()) : std::string();
    streams.err(erased + "rs422test: " + std::string(notice) + "\n");
  };
  if (streams.progress) {
    hooks.attemptEnded = [&](const ExchangeTally& t) {
      // Nothing comes back when the last drawing is too recent, and then nothing is written.
      if (std::optional<std::string> line =
              progress.after(t, platform.clock.monotonicSeconds(), columns())) {
        streams.err(*line);
      }
    };
  }
  const BatchEnding ending =
      runBatch({platform.port, platform.clock, recorder, request.job.lateGraceSeconds}, session,
               request.job.count, request.job.initTries, tally, hooks);
  // Must come before the messages below, which would otherwise be written onto the progress line.
  if (streams.progress) streams.err(progress.erase(columns()));

  // Built after the run because runBatch completes the session, its expected reply included. The
  // status is that of the run alone at this point; recordStopped may still change it.
  BatchReport report{session,
                     portSettingsText(session),
                     deviceOfPort(request.devices, session.portDevice),
                     request.job.count,
                     tally,
                     ending,
                     request.job.minimum,
                     statusOf(ending, tally, request.job.minimum),
                     started ? isoTime(*started) : std::string()};
  if (ending.end != BatchEnd::completed) streams.err(troubleLine(report));
  // The repeated test begins only once the controller has answered, so without that there is no
  // end to record.
  if (ending.wentOnLine) recordEnd(recorder, report);
  // A record that CI cannot read whole must not pass for a good run.
  const auto recordStopped = [&report] {
    // Only a pass is turned into 1. A failed link keeps its 3 and a signal its 128 + n, which say
    // more.
    if (report.status == kBatchPassed) report.status = kBatchBelowMinimum;
  };
  // Taken after recordEnd, so that a notice raised by that last record still counts.
  const std::string notice = recorder.takeNotice();
  if (!notice.empty()) streams.err("rs422test: " + notice + "\n");
  if (logStopped || !notice.empty()) recordStopped();

  if (streams.writeReport) {
    // Comes before the summary, so a report that could not be written has already changed the
    // status when the summary is built.
    if (std::optional<std::string> trouble = streams.writeReport(
            junitReport(report, started ? timestampOf(*started) : std::string()))) {
      streams.err(shownText("rs422test: --junit " + *trouble) + "\n");
      recordStopped();
    }
  }
  if (std::optional<std::string> trouble =
          streams.out(request.job.json ? summaryJson(report) + "\n"
                                       : summaryText(report, streams.blockGlyphs))) {
    streams.err("rs422test: the summary could not be written to standard output: " + *trouble +
                "\n");
    // The summary has been composed by now, so this failure shows only on standard error and in
    // the exit status.
    recordStopped();
  }
  return report.status;
}

}  // namespace rs422
