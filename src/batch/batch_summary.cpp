// SPDX-License-Identifier: MIT
#include "batch/batch_summary.hpp"

#include <cstdio>

#include "link/response_histogram.hpp"
#include "log/shown_bytes.hpp"
#include "log/summary_line.hpp"
#include "platform/shown_text.hpp"
#include "protocol/message_framing.hpp"
#include "protocol/reply_interpretation.hpp"

namespace rs422 {

namespace {

// Turns a finished batch report into the text for standard output, without changing the report.
// summaryText joins the blocks in a fixed order, from the headline through settings, counts,
// outages and pass rate to the response times. A block with nothing to tell returns an empty
// string, so the blocks are joined without conditions. Text that came over the line or from the
// system goes through shownBytes or shownText before it is joined. The JUnit report uses both
// public functions too, so a change of wording here shows there as well.
std::string number(std::uint64_t value) {
  return std::to_string(value);
}

std::string milliseconds(double microseconds) {
  char text[48];
  // Three decimals keep the whole microseconds: 12345 becomes "12.345 ms".
  std::snprintf(text, sizeof text, "%.3f ms", microseconds / 1000.0);
  return text;
}

// Only where going on-line took more than one try.
std::string onLineLine(const BatchReport& r) {
  const BatchEnding& e = r.ending;
  // The count starts at 0, so a run that sent no initialization message gets no line either.
  if (e.onLineTries <= 1) return {};
  char seconds[48];
  // The leading space belongs to the text, as both endings below append it: "at try 3 in 4.2 s".
  std::snprintf(seconds, sizeof seconds, " in %.1f s", e.onLineSeconds);
  return summaryLine("On-line:",
                     e.wentOnLine ? "at try " + number(e.onLineTries) + seconds
                                  : "no answer in " + number(e.onLineTries) + " tries" + seconds);
}

std::string headline(const BatchReport& r) {
  char seconds[48];
  std::snprintf(seconds, sizeof seconds, "%.1f s", runSeconds(r));
  // The attempts are set against the count asked for, so a run cut short shows as "57 of 100". The
  // start time is empty when runBatchTool was given no source of local time.
  return "rs422test batch run: " + shownText(endingWords(r.ending)) + "\n" +
         summaryLine("Attempts:",
                     number(r.tally.attempts) + " of " + number(r.count) + " in " + seconds) +
         (r.startTime.empty() ? std::string() : summaryLine("Started:", r.startTime)) +
         onLineLine(r);
}

std::string settingsLines(const BatchReport& r) {
  const SessionState& s = r.session;
  const std::string settings = std::string(protocolName(s.protocolNumber)) + ", block check " +
                               (s.blockCheckOn != 0 ? "on" : "off") + ", address " +
                               shownBytes(s.addressText) + ", " + commandWords(s);
  // The expected reply is built by runBatch, so these lines are right only for a report made after
  // the run.
  return summaryLine("Port:", r.portSettings + " on " + shownText(r.device)) +
         summaryLine("Settings:", settings) +
         summaryLine("Expected reply:", shownBytes(s.expectedReply));
}

std::string countLines(const BatchReport& r) {
  const ExchangeTally& t = r.tally;
  std::string text = summaryLine("Passes:", number(t.passes)) +
                     summaryLine("Failures:", number(t.failures)) +
                     summaryLine("No replies:", number(t.noReplies)) +
                     summaryLine("Late replies:", number(t.lateReplies));
  std::uint64_t errorReplies = 0;
  // BatchTally::count enters a code beside the verdict of its attempt, so this sum overlaps the
  // counts above and must not be added to them.
  for (const auto& [code, count] : t.errorReplies) errorReplies += count;
  text += summaryLine("Error replies:", number(errorReplies));
  for (const auto& [code, count] : t.errorReplies) {
    char row[160];
    // Padding the code to 10 columns and the count to 11 keeps the rows aligned. The temporary
    // strings live until the call returns, so their c_str pointers hold.
    std::snprintf(row, sizeof row, "  code %-10s %11llu  %s\n", shownBytes(code).c_str(),
                  static_cast<unsigned long long>(count),
                  std::string(replyErrorWords(code)).c_str());
    text += row;
  }
  // Device errors and overflows appear only when there were some; the counts above are printed at
  // zero too.
  if (t.ioErrors != 0) text += summaryLine("Device I/O errors:", number(t.ioErrors));
  if (t.overflows != 0)
    text += summaryLine("Overflows:", number(t.overflows) + " (counted as failures)");
  // The attempt number has a meaning only together with a reply; without one it keeps its default
  // of 0.
  if (r.ending.lastFailedReply) {
    text += summaryLine("Last failed reply:", shownBytes(*r.ending.lastFailedReply) + " (attempt " +
                                                  number(r.ending.lastFailedAttempt) + ")");
  }
  return text;
}

std::string outageLines(const BatchReport& r) {
  const std::vector<BatchOutage>& outages = r.ending.outages;
  if (outages.empty()) return {};
  double seconds = 0;
  for (const BatchOutage& outage : outages) seconds += outage.seconds;
  char total[64];
  std::snprintf(total, sizeof total, ", %.3f s in all", seconds);
  std::string text = summaryLine("Outages:", number(outages.size()) + total);
  // A control code in a device name or reason would act on the terminal.
  for (const BatchOutage& outage : outages) text += "  " + shownBytes(outageWords(outage)) + "\n";
  return text;
}

std::string passRateLine(const BatchReport& r) {
  // Without attempts there is no share to compute, so passRateText is not asked for one.
  if (r.tally.attempts == 0) return summaryLine("Pass rate:", "none, no attempt ran");
  const std::string rate = passRateText(r.tally.passes, r.tally.attempts) + " %";
  // junitReport decides its failure with the same reachedMinimum, so the words here and the XML
  // agree.
  const std::string verdict =
      reachedMinimum(r) ? ", at least the minimum of " : ", below the minimum of ";
  return summaryLine("Pass rate:", rate + verdict + r.minimum.text + " %");
}

std::string responseLines(const BatchReport& r, bool blockGlyphs) {
  const ResponseSummary times = r.tally.responses.summary();
  std::string text =
      summaryLine("Response times:", number(times.count) + " replies, monotonic clock");
  // Without replies the figures and the histogram have no samples; the line with the count of 0
  // stands alone.
  if (times.count == 0) return text;
  text += summaryLine("  minimum", milliseconds(static_cast<double>(times.minimum))) +
          summaryLine("  mean", milliseconds(times.mean)) +
          summaryLine("  median", milliseconds(static_cast<double>(times.median))) +
          summaryLine("  95th percentile", milliseconds(static_cast<double>(times.percentile95))) +
          summaryLine("  99th percentile", milliseconds(static_cast<double>(times.percentile99))) +
          summaryLine("  maximum", milliseconds(static_cast<double>(times.maximum)));
  text += "\n";
  for (const std::string& row : histogramLines(histogramRows(r.tally.responses), blockGlyphs)) {
    text += row + "\n";
  }
  return text;
}

}  // namespace

std::string commandWords(const SessionState& s) {
  // Any letter but "W" is worded as a read. The plus sign is added here, not taken from
  // dataValueText.
  if (s.commandLetter == "W") {
    return "write " + shownBytes(s.mnemonic) + " +" + shownBytes(s.dataValueText);
  }
  return "read " + shownBytes(s.mnemonic);
}

std::string summaryText(const BatchReport& r, bool blockGlyphs) {
  return headline(r) + settingsLines(r) + countLines(r) + outageLines(r) + passRateLine(r) +
         responseLines(r, blockGlyphs);
}

}  // namespace rs422
