// SPDX-License-Identifier: MIT
#include "log/json_lines_log.hpp"

#include <utility>

#include "log/event_names.hpp"
#include "log/iso_time.hpp"
#include "log/json_parts.hpp"
#include "log/json_text.hpp"
#include "platform/port_settings.hpp"

namespace rs422 {

namespace {

// Turns the events of a run into JSON lines. Each event method begins with record(), which sets
// the event name and time, adds its own members and hands the result to write(). Values that an
// event lacks are mostly written as null rather than dropped. started() has to come before events
// that name a port, because it stores the table in which deviceOf() looks up the device. After a
// failed write nothing more goes out, and takeNotice() yields the reason once.
void bytesOrNull(JsonObject& record, std::string_view key, bool present, std::string_view bytes) {
  if (present) {
    record.object(key, bytesObject(bytes));
  } else {
    record.null(key);
  }
}

std::string_view probeFindingName(ProbeFinding finding) {
  switch (finding) {
    case ProbeFinding::answer:
      return "answer";
    case ProbeFinding::noise:
      return "noise";
    case ProbeFinding::silent:
      break;
  }
  return "silent";
}

// Strips spaces at both ends, so " 75.00" becomes "75.00". Text of nothing but spaces gives an
// empty view; without that early return, substr would be given npos and throw.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

JsonLinesLog::JsonLinesLog(LineWriter writeLine, LocalTimeSource now)
    : writeLine_(std::move(writeLine)), now_(std::move(now)) {}

// Reads the clock when the record is begun, so the time is that of the event and not of the
// finished write.
JsonObject JsonLinesLog::record(std::string_view event) {
  JsonObject record;
  record.text("event", event).text("time", isoTime(now_()));
  return record;
}

void JsonLinesLog::write(const JsonObject& record) {
  // stopped_ is never reset, so one failure silences the log for the rest of the run and leaves a
  // single notice.
  if (stopped_) return;
  if (std::optional<std::string> trouble = writeLine_(record.line())) {
    stopped_ = true;
    notice_ = "Exchange log stopped: " + *trouble;
  }
}

std::string JsonLinesLog::deviceOf(std::string_view portSettings) const {
  // The port name is what stands before the first colon: "COM1:9600" gives "COM1". Without a colon
  // find returns npos and the whole text is used.
  return deviceOfPort(devices_, portSettings.substr(0, portSettings.find(':')));
}

void JsonLinesLog::started(std::string_view version, const SessionState& settings,
                           const std::array<std::string, 4>& devices) {
  // Stored for deviceOf(), which every later event with a port relies on.
  devices_ = devices;
  JsonObject ports;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    // The array counts from 0 and the ports from 1, so devices[0] is COM1.
    ports.text("COM" + std::to_string(i + 1), devices[i]);
  }
  JsonObject line = record("start");
  line.text("program", "rs422test")
      .text("version", version)
      .object("settings", settingsObject(settings))
      .object("devices", ports);
  write(line);
}

void JsonLinesLog::ended(int status, std::optional<int> signal) {
  JsonObject line = record("end");
  line.integer("status", status);
  // The member appears only when a signal ended the run; the status is written either way.
  if (signal) line.integer("signal", *signal);
  write(line);
}

// An off-line record ends after port and device. An on-line record has received and response_us in
// either case, null without an answer, so a reader can count on both keys.
void JsonLinesLog::linkChanged(const LinkEvent& event) {
  JsonObject line = record(event.goingOnLine ? "on-line" : "off-line");
  line.text("port", event.portSettings).text("device", deviceOf(event.portSettings));
  if (event.goingOnLine) {
    line.object("sent", bytesObject(event.sent)).boolean("answered", event.answered);
    bytesOrNull(line, "received", event.answered, event.answer);
    if (event.answered) {
      line.integer("response_us", microsecondsOf(event.responseSeconds));
    } else {
      line.null("response_us");
    }
  }
  write(line);
}

void JsonLinesLog::exchanged(const ExchangeEvent& event) {
  JsonObject line = record("exchange");
  line.text("test", testName(event.test)).integer("attempt", event.attempt);
  // Port and device are left out together when the event has no settings to name them.
  if (!event.portSettings.empty()) {
    line.text("port", event.portSettings).text("device", deviceOf(event.portSettings));
  }
  // Written only when true; a missing off_line means that the link was on-line.
  if (event.offLine) line.boolean("off_line", true);
  bytesOrNull(line, "sent", !event.offLine, event.sent);
  bytesOrNull(line, "received", event.replied, event.received);
  // response_time is the time as text, as it was shown, while response_us below is a number from
  // responseSeconds. The two are present or null independently of each other.
  if (event.shownResponseTime) {
    line.text("response_time", *event.shownResponseTime);
  } else {
    line.null("response_time");
  }
  if (event.replied) {
    line.integer("response_us", microsecondsOf(event.responseSeconds));
  } else {
    line.null("response_us");
  }
  line.text("verdict", verdictName(event.verdict));
  // Both error members hang on the code; words without a code are not logged.
  if (!event.errorCode.empty()) {
    line.text("error_code", event.errorCode).text("error_words", event.errorWords);
  }
  write(line);
}

void JsonLinesLog::failureHandled(const FailureEvent& event) {
  JsonObject line = record("failure");
  line.integer("number", event.number)
      .text("words", event.words)
      .text("device", event.device)
      .text("reason", event.reason)
      .boolean("closes_link", event.linkClosed);
  write(line);
}

void JsonLinesLog::lateReplied(const LateEvent& event) {
  JsonObject line = record("late");
  line.text("test", testName(event.test))
      .integer("attempt", event.attempt)
      .text("found", event.beforeSend ? "before-send" : "grace")
      .object("received", bytesObject(event.bytes));
  // A negative time means that there is none to give, and becomes null; 0 is a valid time.
  if (event.firstByteSeconds >= 0.0) {
    line.integer("first_byte_us", microsecondsOf(event.firstByteSeconds));
  } else {
    line.null("first_byte_us");
  }
  write(line);
}

void JsonLinesLog::repeatEnded(const RepeatEndEvent& event) {
  JsonObject line = record("repeat-end");
  // The pass rate arrives as padded text. It is trimmed first because decimal() would take a space
  // for a non-digit and write a quoted string instead of a number.
  line.integer("attempts", event.attempts)
      .integer("passes", event.passes)
      .integer("failures", event.failures)
      .integer("no_replies", event.noReplies)
      .integer("late_replies", event.lateReplies)
      .decimal("pass_rate", trimmed(event.shownPassRate))
      .object("response_us", responseObject(event.responseMicroseconds));
  if (!event.endedBy.empty()) line.text("ended_by", event.endedBy);
  write(line);
}

void JsonLinesLog::probed(const ProbeEvent& event) {
  JsonObject line = record("probe");
  line.text("port", event.portSettings)
      .text("device", deviceOf(event.portSettings))
      .integer("protocol", event.protocolNumber)
      .boolean("block_check", event.blockCheck)
      .integer("address", event.address)
      .object("sent", bytesObject(event.sent));
  // Noise counts as a reply here, so its bytes and time are logged too; only a silent probe has
  // null for both.
  const bool replied = event.finding != ProbeFinding::silent;
  bytesOrNull(line, "received", replied, event.received);
  if (replied) {
    line.integer("response_us", microsecondsOf(event.responseSeconds));
  } else {
    line.null("response_us");
  }
  line.text("finding", probeFindingName(event.finding));
  write(line);
}

void JsonLinesLog::outageEnded(const OutageEvent& event) {
  // The failure is nested in the outage record and, unlike a failure event of its own, carries no
  // closes_link member.
  JsonObject failure;
  failure.integer("number", event.failure.number)
      .text("words", event.failure.words)
      .text("device", event.failure.device)
      .text("reason", event.failure.reason);
  JsonObject line = record("outage");
  // The start and the length are written with three decimals, so 1.23456 seconds becomes 1.235.
  line.integer("attempt", event.attempt)
      .real("at_s", event.startSeconds, 3)
      .real("seconds", event.seconds, 3)
      .boolean("recovered", event.recovered)
      .object("failure", failure);
  write(line);
}

std::string JsonLinesLog::takeNotice() {
  // Hands the notice over and clears it in one step, so a second call returns an empty string.
  return std::exchange(notice_, {});
}

}  // namespace rs422
