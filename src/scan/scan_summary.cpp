// SPDX-License-Identifier: MIT
#include "scan/scan_summary.hpp"

#include <cstdio>

#include "log/json_parts.hpp"
#include "log/shown_bytes.hpp"
#include "log/summary_line.hpp"
#include "project_version.hpp"
#include "protocol/message_framing.hpp"
#include "session/failure_words.hpp"

namespace rs422 {

namespace {

// Only 1 takes the singular, so 0 reads "0 addresses".
std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Three decimals of a millisecond show whole microseconds: 0.01234 s gives "12.340 ms".
std::string milliseconds(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000.0);
  return text;
}

// Meant for answers and noise: runScan leaves silent probes out of the finds, so their count here
// would be 0.
std::uint64_t countOf(const ScanOutcome& outcome, ProbeFinding finding) {
  std::uint64_t count = 0;
  for (const Probe& probe : outcome.finds) count += probe.finding == finding ? 1 : 0;
  return count;
}

// The field widths are those of the heading in table(); change both together or the columns drift
// apart.
std::string tableRow(const Probe& probe, std::string_view tail) {
  char row[256];
  std::snprintf(row, sizeof row, "  %-7d  %-21s  %-8s  %-11s  %11s  ", probe.address,
                shownBytes(probe.portSettings).c_str(),
                std::string(protocolName(probe.link.protocolNumber)).c_str(),
                probe.link.blockCheck ? "on" : "off", milliseconds(probe.responseSeconds).c_str());
  // The reply is appended outside the fixed row, because its length varies and snprintf would cut
  // it at the end of the buffer.
  return row + shownBytes(probe.reply) + std::string(tail) + "\n";
}

// Lists the finds of one kind in the order probed, under a heading that differs only in the name
// of its last column.
std::string table(const ScanOutcome& outcome, ProbeFinding finding, std::string_view bytesHeading) {
  char heading[160];
  std::snprintf(heading, sizeof heading, "  %-7s  %-21s  %-8s  %-11s  %11s  %s\n", "address",
                "port settings", "protocol", "block check", "response",
                std::string(bytesHeading).c_str());
  std::string text = heading;
  for (const Probe& probe : outcome.finds) {
    if (probe.finding != finding) continue;
    // Noise is never marked, even at an address that also answered.
    const bool use = finding == ProbeFinding::answer && isTheOneToUse(outcome, probe);
    text += tableRow(probe, use ? "  <- use" : "");
  }
  return text;
}

// Shows how much of the plan ran: 99 probes of a full plan in 49.5 s give "99 of 4752 in 49.5 s,
// 0.5 s each".
std::string probesLine(const ScanReport& r) {
  char text[96];
  std::snprintf(text, sizeof text, " in %.1f s, %.3g s each", r.outcome.seconds,
                static_cast<double>(r.plan.probeWaitSeconds));
  return std::to_string(r.outcome.probes) + " of " + std::to_string(plannedProbes(r.plan)) + text;
}

// The rate and the data bits are held as text and become numbers here; std::stoi throws on text
// that does not start with a number.
JsonObject probeObject(const ScanOutcome& outcome, const Probe& probe) {
  JsonObject object;
  object.integer("address", probe.address)
      .text("port", probe.portSettings)
      .integer("baud", std::stoi(probe.link.baudText))
      .text("parity", probe.link.parityLetter)
      .integer("data_bits", std::stoi(probe.link.dataBitsText()))
      .text("protocol", protocolName(probe.link.protocolNumber))
      .boolean("block_check", probe.link.blockCheck)
      .object("received", bytesObject(probe.reply))
      .integer("response_us", microsecondsOf(probe.responseSeconds));
  // Noise gets no "use" key at all, rather than a false one.
  if (probe.finding == ProbeFinding::answer) object.boolean("use", isTheOneToUse(outcome, probe));
  return object;
}

// These names are for programs, scanEndingWords has those for people. The switch has no default,
// so a compiler can warn when a new ending is not handled; completed leaves it for the return
// below.
std::string_view endingName(ScanEnd end) {
  switch (end) {
    case ScanEnd::completed:
      break;
    case ScanEnd::firstAnswer:
      return "first-answer";
    case ScanEnd::stopped:
      return "stopped";
    case ScanEnd::linkFailed:
      return "link-failed";
  }
  return "completed";
}

}  // namespace

// Stops at the first answer of the address and compares places in memory, not contents. So `probe`
// must be a reference into `outcome.finds`; a copy gives false. If address 7 answers at the second
// and the fifth link setting, the first of these gives true and the other false.
bool isTheOneToUse(const ScanOutcome& outcome, const Probe& probe) {
  for (const Probe& earlier : outcome.finds) {
    if (earlier.finding == ProbeFinding::answer && earlier.address == probe.address) {
      return &earlier == &probe;
    }
  }
  return false;
}

std::string scanEndingWords(const ScanOutcome& outcome) {
  switch (outcome.end) {
    case ScanEnd::completed:
      break;
    case ScanEnd::firstAnswer:
      return "stopped at the first answer";
    case ScanEnd::stopped:
      return "stopped by signal " + std::to_string(outcome.signal);
    case ScanEnd::linkFailed: {
      // Holds a value whenever the end is linkFailed, as runScan sets both in one place; a caller
      // that builds an outcome by hand must do the same.
      const PlatformFailure& failure = *outcome.failure;
      return "link failed: " + failureEvent(failure).words + " (" +
             std::to_string(failure.number()) + "): " + failure.detail();
    }
  }
  return "completed";
}

// The head lines come first, then a table for each kind that has finds. A start time that is
// unknown and an I/O error count of 0 leave their lines out, while the answers and the noise are
// stated even when there are none.
std::string scanText(const ScanReport& r) {
  const ScanOutcome& o = r.outcome;
  const std::uint64_t answers = countOf(o, ProbeFinding::answer);
  const std::uint64_t noise = countOf(o, ProbeFinding::noise);
  std::string text =
      "rs422test scan: " + scanEndingWords(o) + "\n" + summaryLine("Probes:", probesLine(r));
  if (!r.startTime.empty()) text += summaryLine("Started:", r.startTime);
  text += summaryLine("Port:", r.port + " on " + shownBytes(r.device)) +
          summaryLine("Plan:", plural(r.plan.addresses.size(), "address", "addresses") + " at " +
                                   plural(r.plan.links.size(), "link setting", "link settings")) +
          summaryLine("Answers:", answers == 0 ? std::string("none") : std::to_string(answers)) +
          summaryLine("Noise:", std::to_string(noise) + (noise == 0 ? "" : ", no find"));
  if (o.ioErrors != 0) text += summaryLine("Device I/O errors:", std::to_string(o.ioErrors));
  if (answers != 0) text += "\nAnswers\n" + table(o, ProbeFinding::answer, "answer");
  if (noise != 0) text += "\nNoise\n" + table(o, ProbeFinding::noise, "bytes");
  return text;
}

// One pass sorts the finds into two lists, each in the order probed.
std::string scanJson(const ScanReport& r) {
  const ScanOutcome& o = r.outcome;
  std::vector<JsonObject> answers;
  std::vector<JsonObject> noise;
  for (const Probe& probe : o.finds) {
    (probe.finding == ProbeFinding::answer ? answers : noise).push_back(probeObject(o, probe));
  }
  JsonObject summary;
  summary.text("program", "rs422test")
      .text("version", kProjectVersion)
      .text("outcome", endingName(o.end));
  // The start, the signal and the failure appear only when they apply, so a reader must expect
  // these keys to be absent. The two lists are passed on even when empty.
  if (!r.startTime.empty()) summary.text("started", r.startTime);
  if (o.end == ScanEnd::stopped) summary.integer("signal", o.signal);
  if (o.failure) summary.object("link_failure", failureObject(*o.failure));
  summary.integer("status", r.status)
      .text("port", r.port)
      .text("device", r.device)
      .integer("addresses", static_cast<std::int64_t>(r.plan.addresses.size()))
      .integer("link_settings", static_cast<std::int64_t>(r.plan.links.size()))
      .integer("planned", static_cast<std::int64_t>(plannedProbes(r.plan)))
      .integer("probes", static_cast<std::int64_t>(o.probes))
      .real("probe_wait", r.plan.probeWaitSeconds, 3)
      .integer("io_errors", static_cast<std::int64_t>(o.ioErrors))
      .real("seconds", o.seconds, 3)
      .objects("answers", answers)
      .objects("noise", noise);
  return summary.line();
}

}  // namespace rs422
