// SPDX-License-Identifier: MIT
#include "batch/batch_json.hpp"

#include "link/response_histogram.hpp"
#include "log/json_parts.hpp"
#include "project_version.hpp"
#include "protocol/reply_interpretation.hpp"
#include "session/failure_words.hpp"

namespace rs422 {

namespace {

// Turns the finished report of a batch run into one JSON object, reading the report and changing
// nothing in it. summaryJson adds the plain figures itself and takes the nested parts from the
// helpers, which walk the error replies, the histogram rows and the outages. The tally's unsigned
// counts pass through signed64 first, because the integers are written signed. Ending, tally and
// status must be final before the call, since none of them is worked out again here.
std::int64_t signed64(std::uint64_t count) {
  return static_cast<std::int64_t>(count);  // counts stay below 2^63: --count is capped there
}

// Keyed by the error code, with the count and the words for that code beneath it. Without error
// replies the object has no entries, but summaryJson still writes its key.
JsonObject errorRepliesObject(const ExchangeTally& t) {
  JsonObject codes;
  for (const auto& [code, count] : t.errorReplies) {
    JsonObject entry;
    entry.integer("count", signed64(count)).text("words", replyErrorWords(code));
    codes.object(code, entry);
  }
  return codes;
}

std::vector<JsonObject> histogramObjects(const ResponseStatistics& responses) {
  std::vector<JsonObject> rows;
  for (const HistogramRow& row : histogramRows(responses)) {
    JsonObject object;
    object.real("from_us", row.fromMicroseconds, 1)
        .real("to_us", row.toMicroseconds, 1)
        .integer("count", signed64(row.count));
    rows.push_back(std::move(object));
  }
  return rows;
}

// The attempt number is signed already, so it needs no signed64. Outages that ended without a
// reconnect are listed too, with recovered false.
std::vector<JsonObject> outageObjects(const std::vector<BatchOutage>& outages) {
  std::vector<JsonObject> list;
  for (const BatchOutage& outage : outages) {
    JsonObject object;
    object.integer("attempt", outage.attempt)
        .real("at_s", outage.startSeconds, 3)
        .real("seconds", outage.seconds, 3)
        .boolean("recovered", outage.recovered)
        .object("failure", failureObject(outage.failure));
    list.push_back(std::move(object));
  }
  return list;
}

}  // namespace

std::string summaryJson(const BatchReport& r) {
  const ExchangeTally& t = r.tally;
  JsonObject summary;
  summary.text("program", "rs422test")
      .text("version", kProjectVersion)
      .text("outcome", endingName(r.ending.end));
  if (!r.startTime.empty()) summary.text("started", r.startTime);
  // A reader must expect these keys to be absent: signal appears only for a stopped run, and
  // link_failure only when the ending holds a failure.
  if (r.ending.end == BatchEnd::stopped) summary.integer("signal", r.ending.signal);
  if (r.ending.failure) summary.object("link_failure", failureObject(*r.ending.failure));
  summary.integer("status", r.status)
      .text("port", r.portSettings)
      .text("device", r.device)
      .object("settings", settingsObject(r.session))
      .object("expected_reply", bytesObject(r.session.expectedReply))
      .integer("count", signed64(r.count))
      .integer("attempts", signed64(t.attempts))
      .integer("passes", signed64(t.passes))
      .integer("failures", signed64(t.failures))
      .integer("no_replies", signed64(t.noReplies))
      .integer("late_replies", signed64(t.lateReplies))
      .object("error_replies", errorRepliesObject(t))
      .integer("io_errors", signed64(t.ioErrors))
      .integer("overflows", signed64(t.overflows));
  if (!r.ending.outages.empty()) summary.objects("outages", outageObjects(r.ending.outages));
  // Set only by an attempt that got a reply and still failed. Attempts without a reply, or lost to
  // an overflow or outage, leave it alone, so last_failed_attempt can be lower than the number of
  // the last failure. Unlike outages, both keys are always written, as null when there is no such
  // reply.
  if (r.ending.lastFailedReply) {
    summary.object("last_failed_reply", bytesObject(*r.ending.lastFailedReply))
        .integer("last_failed_attempt", signed64(r.ending.lastFailedAttempt));
  } else {
    summary.null("last_failed_reply").null("last_failed_attempt");
  }
  // No attempt ran, for instance because going on-line failed, so there is no rate to divide out;
  // null keeps that apart from a rate of 0.
  if (t.attempts == 0) {
    summary.null("pass_rate");
  } else {
    summary.decimal("pass_rate", passRateText(t.passes, t.attempts));
  }
  // passed follows the exit status, not the rate alone: a run ended by signal 2 has status 130 and
  // gives false even if 10 of 10 attempts passed.
  summary.decimal("min_pass_rate", r.minimum.text)
      .boolean("passed", r.status == 0)
      .integer("on_line_tries", r.ending.onLineTries)
      .real("on_line_seconds", r.ending.onLineSeconds, 3)
      .real("seconds", runSeconds(r), 3)
      .object("response_us", responseObject(t.responses.summary()))
      .objects("histogram", histogramObjects(t.responses));
  return summary.line();
}

}  // namespace rs422
