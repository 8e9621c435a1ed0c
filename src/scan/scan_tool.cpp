// SPDX-License-Identifier: MIT
#include "scan/scan_tool.hpp"

#include <cstdio>

#include "log/iso_time.hpp"
#include "platform/port_settings.hpp"
#include "platform/shown_text.hpp"
#include "scan/scan_progress.hpp"
#include "scan/scan_summary.hpp"

namespace rs422 {

namespace {

// Turns the request into what runScan needs.
ScanPlan planOf(const ScanRequest& request) {
  ScanPlan plan;
  // Has to come first: the given link setting below is read from the session this fills.
  startSession(request.settings, plan.start);
  const SessionState& s = plan.start;
  const LinkSetting given{s.baudText, s.parityLetter, s.protocolNumber, s.blockCheckOn != 0};
  // Without --scan-links the plan has just the given setting; with it, the given one still leads.
  plan.links = request.job.links ? scanLinkOrder(given) : std::vector<LinkSetting>{given};
  plan.addresses = request.job.addresses;
  plan.probeWaitSeconds = request.job.probeWaitSeconds;
  plan.first = request.job.first;
  return plan;
}

// "rs422test: scanning 99 addresses at 48 link settings: 4752 probes of 0.5 s, 0:39:36 when
// none answers"
std::string lengthLine(const ScanPlan& plan) {
  char wait[32];
  std::snprintf(wait, sizeof wait, "%.3g s", static_cast<double>(plan.probeWaitSeconds));
  const std::uint64_t probes = plannedProbes(plan);
  const auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "rs422test: scanning " + counted(plan.addresses.size(), "address", "addresses") + " at " +
         counted(plan.links.size(), "link setting", "link settings") + ": " +
         counted(probes, "probe", "probes") + " of " + wait + ", " +
         scanDurationText(static_cast<double>(probes) * plan.probeWaitSeconds) +
         " when none answers\n";
}

// How the scan ended goes before what it found: a scan stopped by signal 2 gives 130 even if an
// address had answered.
int statusOf(const ScanOutcome& outcome) {
  switch (outcome.end) {
    case ScanEnd::linkFailed:
      return kScanLinkFailed;
    case ScanEnd::stopped:
      return kScanSignalBase + outcome.signal;
    case ScanEnd::completed:
    // A first answer takes the same way as a completed scan, and the loop below finds it.
    case ScanEnd::firstAnswer:
      break;
  }
  for (const Probe& probe : outcome.finds) {
    if (probe.finding == ProbeFinding::answer) return kScanFound;
  }
  return kScanNothing;
}

}  // namespace

// Announces the plan, runs the scan with its hooks tied to the streams, then writes the table. The
// table is written after a failure or a signal too, with what was found until then.
int runScanTool(SerialPort& port, Clock& clock, const ScanRequest& request,
                const ScanStreams& streams, EventRecorder& recorder) {
  const std::optional<LocalTime> started =
      streams.now ? std::optional<LocalTime>(streams.now()) : std::nullopt;
  // The progress line and the report keep references to this plan, so it must outlive both.
  const ScanPlan plan = planOf(request);
  streams.err(lengthLine(plan));

  ScanProgress progress(plan);
  const auto columns = [&streams] { return streams.columns ? streams.columns() : 0; };
  ScanHooks hooks;
  hooks.stopSignal = streams.stopSignal;
  // A notice comes in the middle of a scan, so the drawn line is blanked first and the notice does
  // not mix with its remains. The probe's own progress update follows and draws the line again.
  hooks.notice = [&](std::string_view notice) {
    const std::string erased = streams.progress ? progress.erase(columns()) : std::string();
    streams.err(erased + "rs422test: " + std::string(notice) + "\n");
  };
  // Otherwise the hook stays empty and runScan skips it.
  if (streams.progress) {
    hooks.probed = [&](const ScanOutcome& outcome) {
      streams.err(progress.after(outcome, columns()));
    };
  }
  const ScanOutcome outcome = runScan(port, clock, recorder, plan, hooks);
  // What is written next starts on a blank line instead of behind the last progress text.
  if (streams.progress) streams.err(progress.erase(columns()));

  const int status = statusOf(outcome);
  const ScanReport report{plan,
                          outcome,
                          plan.start.portDevice,
                          deviceOfPort(request.devices, plan.start.portDevice),
                          started ? isoTime(*started) : std::string(),
                          status};
  if (outcome.end == ScanEnd::linkFailed || outcome.end == ScanEnd::stopped) {
    // A control code would act on the terminal.
    streams.err(shownText("rs422test: " + scanEndingWords(outcome) + " after " +
                          std::to_string(outcome.probes) + " probes") +
                "\n");
  }
  // The JSON comes as a bare line and gets its newline here; the text already ends with one.
  streams.out(request.job.json ? scanJson(report) + "\n" : scanText(report));
  return status;
}

}  // namespace rs422
