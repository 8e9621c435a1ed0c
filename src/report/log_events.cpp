// SPDX-License-Identifier: MIT
#include "report/log_events.hpp"

#include <charconv>

#include "log/event_names.hpp"

namespace rs422 {

namespace {

// Reads exactly count digits from position at. std::from_chars stops early at a non-digit, so the
// end is compared: "1x" with count 2 stops after one character and fails. It accepts a leading
// minus, so "-5" has to be refused by hand.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  const char* first = text.data() + at;
  const auto [end, trouble] = std::from_chars(first, first + count, value);
  return trouble == std::errc() && end == first + count && *first != '-' && *first != '+';
}

std::string missing(std::string_view field) {
  return "not an event of an rs422test log: no valid \"" + std::string(field) + "\"";
}

// The "text" of a {"text", "hex"} member, or nothing when it is null or absent.
std::optional<std::string> bytesText(const JsonLine& json, std::string_view key) {
  // An absent member, one that is not an object and an object whose text is no string all give
  // nothing. An empty string is still a value, so event counts a reply of zero bytes as a reply.
  const std::optional<JsonValue> member = json.member(key);
  if (!member || member->kind != JsonValue::Kind::object) return std::nullopt;
  const std::optional<JsonValue> text = memberOf(*member, "text");
  if (!text || text->kind != JsonValue::Kind::string) return std::nullopt;
  return textOf(*text);
}

// An absent member reads as an empty string, so event needs no test of its own for optional fields
// such as error_words.
std::string textMember(const JsonLine& json, std::string_view key) {
  const std::optional<JsonValue> member = json.member(key);
  return member ? textOf(*member) : std::string();
}

std::string textMemberOf(const std::optional<JsonValue>& object, std::string_view key) {
  if (!object) return {};
  const std::optional<JsonValue> member = memberOf(*object, key);
  return member ? textOf(*member) : std::string();
}

// Only a JSON boolean that is true counts. An absent flag, a null or the string "true" reads as
// false.
bool boolMember(const JsonLine& json, std::string_view key) {
  const std::optional<JsonValue> member = json.member(key);
  return member && member->kind == JsonValue::Kind::boolean && member->truth;
}

// Compares with verdictName, so the spelling is kept in one place. A new verdict must be added to
// this list as well, or event refuses the lines that carry it; testOf works the same way.
std::optional<Verdict> verdictOf(std::string_view name) {
  for (Verdict v : {Verdict::pass, Verdict::fail, Verdict::noReply, Verdict::error}) {
    if (verdictName(v) == name) return v;
  }
  return std::nullopt;
}

std::optional<TestKind> testOf(std::string_view name) {
  for (TestKind t : {TestKind::single, TestKind::repeat, TestKind::batch}) {
    if (testName(t) == name) return t;
  }
  return std::nullopt;
}

}  // namespace

// Works by fixed positions: the separators first, then the digit groups between them, then the
// ranges. The length is tested before anything else because the indexing up to text[29] relies on
// it.
std::optional<LocalTime> parseLogTime(std::string_view text) {
  // 2026-12-22T18:20:19.123456+01:00
  if (text.size() != 32 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || (text[26] != '+' && text[26] != '-') ||
      text[29] != ':') {
    return std::nullopt;
  }
  LocalTime t;
  int offsetHours = 0;
  int offsetMinutes = 0;
  if (!digits(text, 0, 4, t.year) || !digits(text, 5, 2, t.month) || !digits(text, 8, 2, t.day) ||
      !digits(text, 11, 2, t.hour) || !digits(text, 14, 2, t.minute) ||
      !digits(text, 17, 2, t.second) || !digits(text, 20, 6, t.microsecond) ||
      !digits(text, 27, 2, offsetHours) || !digits(text, 30, 2, offsetMinutes)) {
    return std::nullopt;
  }
  // Two digits alone would admit month 99. Second 60 passes because a leap second is written so.
  // Only month and day need a lower bound, as digits lets no minus through.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60 || offsetHours > 23 || offsetMinutes > 59) {
    return std::nullopt;
  }
  // The sign covers hours and minutes together: +01:00 gives 3600, and -05:30 gives -(18000 +
  // 1800) = -19800.
  t.utcOffsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text[26] == '-' ? -1 : 1);
  return t;
}

// The builder is held by reference and must outlive this object.
LogEvents::LogEvents(ReportBuilder& builder, std::string source)
    : builder_(builder), source_(std::move(source)) {}

// Scans into the json_ that line uses and so replaces its members; line must scan the text again
// before event can read it.
bool LogEvents::isJson(std::string_view text) {
  std::string error;
  return json_.scan(text, error);
}

// Checks what each kind needs, event and time, and leaves the rest to event. The members are views
// into text, so text must stay valid until this returns.
std::optional<std::string> LogEvents::line(std::string_view text) {
  std::string error;
  if (!json_.scan(text, error)) {
    return (first_ ? "not an exchange log of rs422test: not JSON: " : "not JSON: ") + error;
  }
  const std::optional<JsonValue> kind = json_.member("event");
  if (!kind || kind->kind != JsonValue::Kind::string) return missing("event");
  const std::optional<JsonValue> timeText = json_.member("time");
  const std::optional<LocalTime> time = timeText && timeText->kind == JsonValue::Kind::string
                                            ? parseLogTime(timeText->raw)
                                            : std::nullopt;
  if (!time) return missing("time");
  // Cleared before the check, so the demand for a start line falls on one line only: the first
  // with a valid event and time.
  if (first_) {
    first_ = false;
    if (kind->raw != "start" || textMember(json_, "program") != "rs422test") {
      return std::string("not an exchange log of rs422test: it does not begin with its start line");
    }
  }
  return event(kind->raw, *time);
}

// Each refusal returns before the builder is called, so a refused line leaves no trace in the
// figures. It reads json_, which must hold the line just scanned.
std::optional<std::string> LogEvents::event(std::string_view kind, const LocalTime& time) {
  if (kind == "exchange") {
    ExchangeEvent e;
    const std::optional<TestKind> test = testOf(textMember(json_, "test"));
    if (!test) return missing("test");
    e.test = *test;
    const std::optional<JsonValue> attempt = json_.member("attempt");
    const std::optional<std::int64_t> number = attempt ? integerOf(*attempt) : std::nullopt;
    if (!number) return missing("attempt");
    e.attempt = *number;
    const std::optional<Verdict> verdict = verdictOf(textMember(json_, "verdict"));
    if (!verdict) return missing("verdict");
    e.verdict = *verdict;
    e.offLine = boolMember(json_, "off_line");
    e.sent = bytesText(json_, "sent").value_or(std::string());
    // Only a received text makes the exchange a replied one, and only then is response_us
    // required.
    if (std::optional<std::string> received = bytesText(json_, "received")) {
      e.replied = true;
      e.received = std::move(*received);
      const std::optional<JsonValue> us = json_.member("response_us");
      const std::optional<std::int64_t> micro = us ? integerOf(*us) : std::nullopt;
      if (!micro) return missing("response_us");
      // The log gives microseconds and the event holds seconds: 12345 becomes 0.012345.
      e.responseSeconds = static_cast<double>(*micro) / 1e6;
    }
    e.errorCode = textMember(json_, "error_code");
    e.errorWords = textMember(json_, "error_words");
    builder_.exchanged(time, e);
    return std::nullopt;
  }
  if (kind == "start") {
    const std::optional<JsonValue> settings = json_.member("settings");
    builder_.sessionStarted(
        time, source_, textMember(json_, "version"),
        settingsSummary(textMemberOf(settings, "protocol"), textMemberOf(settings, "block_check"),
                        textMemberOf(settings, "address"), textMemberOf(settings, "command"),
                        textMemberOf(settings, "mnemonic"), textMemberOf(settings, "value")));
    return std::nullopt;
  }
  if (kind == "on-line" || kind == "off-line") {
    builder_.linkChanged(time, kind == "on-line", boolMember(json_, "answered"),
                         textMember(json_, "port"), textMember(json_, "device"));
    return std::nullopt;
  }
  if (kind == "failure") {
    FailureEvent f;
    const std::optional<JsonValue> number = json_.member("number");
    const std::optional<std::int64_t> value = number ? integerOf(*number) : std::nullopt;
    // Tested in 64 bits before the cast, so 40000 is refused instead of being squeezed into 16
    // bits.
    if (!value || *value < -32768 || *value > 32767) return missing("number");
    f.number = static_cast<std::int16_t>(*value);
    f.words = textMember(json_, "words");
    f.device = textMember(json_, "device");
    f.reason = textMember(json_, "reason");
    f.linkClosed = boolMember(json_, "closes_link");
    builder_.failureHandled(time, f);
    return std::nullopt;
  }
  if (kind == "late") {
    const std::optional<TestKind> test = testOf(textMember(json_, "test"));
    if (!test) return missing("test");
    builder_.lateReplied(time, *test);
    return std::nullopt;
  }
  if (kind == "repeat-end") {
    builder_.repeatEnded(time);
    return std::nullopt;
  }
  if (kind == "end") {
    // Neither field is required: a missing status counts as 0, and without a signal the builder
    // words the ending by the status.
    const std::optional<JsonValue> status = json_.member("status");
    const std::optional<JsonValue> signal = json_.member("signal");
    const std::optional<std::int64_t> signalNumber = signal ? integerOf(*signal) : std::nullopt;
    builder_.sessionEnded(
        time, static_cast<int>(status ? integerOf(*status).value_or(0) : 0),
        signalNumber ? std::optional<int>(static_cast<int>(*signalNumber)) : std::nullopt);
    return std::nullopt;
  }
  // A scan's probe belongs to no run; an outage shows already from its failure and the going
  // on-line that ends it.
  if (kind != "probe" && kind != "outage") ++unknown_;
  // An unknown kind is no error to the caller, so reading goes on; readLog turns the count into
  // one warning.
  return std::nullopt;
}

}  // namespace rs422
