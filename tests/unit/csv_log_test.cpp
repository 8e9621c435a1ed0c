// SPDX-License-Identifier: MIT
// The CSV file of a run's exchanges, read back by an RFC 4180 reader of the test's own.
#include "log/csv_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rs422 {
namespace {

// Records of RFC 4180 text: every line must end in CR LF; a quoted field may hold commas,
// doubled quotes and line ends.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool quoted = false;
  while (i < text.size()) {
    const char c = text[i];
    if (quoted) {
      // A quote inside a quoted field is either half of a doubled pair, which yields one quote, or
      // the closing one. The length test comes first, so a quote that ends the text is taken as
      // closing.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i += 2;
      } else if (c == '"') {
        quoted = false;
        ++i;
      } else {
        field += c;
        ++i;
      }
    } else if (c == '"' && field.empty()) {
      // A quote opens a quoted field while nothing has been gathered for it yet. A later quote
      // falls through to the last branch and fails the test there.
      quoted = true;
      ++i;
    } else if (c == ',') {
      record.push_back(std::move(field));
      // A moved-from string has no specified content, so it is cleared before the next field is
      // gathered.
      field.clear();
      ++i;
    } else if (c == '\r') {
      // The check reports a lone CR but does not stop the parse. Stepping two places may pass the
      // end of the text, which the loop condition then catches.
      EXPECT_EQ(text.substr(i, 2), "\r\n") << "a CR without its LF at " << i;
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      i += 2;
    } else {
      EXPECT_NE(c, '\n') << "an LF without its CR at " << i;
      EXPECT_NE(c, '"') << "a quote inside an unquoted field at " << i;
      field += c;
      ++i;
    }
  }
  EXPECT_FALSE(quoted) << "a quoted field not closed";
  // Records are stored when a CR is met, so anything still held here belongs to a line that was
  // not ended.
  EXPECT_TRUE(record.empty() && field.empty()) << "the last line has no CR LF";
  return records;
}

TEST(CsvLog, EveryExchangeIsARowThatReadsBackWithTheHeaderFirst) {
  std::string text;
  int second = 0;
  CsvLog csv(
      [&](std::string_view part) {
        // Header and rows gather in one string, and an empty optional tells the log that the write
        // succeeded.
        text += part;
        return std::optional<std::string>();
      },
      [&] { return LocalTime{2026, 12, 22, 18, 20, second++, 123456, 3600}; });
  csv.writeHeader();

  ExchangeEvent single;
  single.test = TestKind::single;
  single.sent = "^BRWH1^Cb";
  single.replied = true;
  single.received = ":01WH7K2T";
  // 1876.4 microseconds, which the row shows as the whole number 1876.
  single.responseSeconds = 0.0018764;
  single.verdict = Verdict::pass;
  csv.exchanged(single);
  ExchangeEvent error = single;
  // A control byte, a quote and a comma make it plain that the reply column is hex pairs and not
  // raw text.
  error.received = std::string("?01\x15\"x,", 7);
  error.verdict = Verdict::error;
  // Unlike the reply, the code is written as text with JSON escapes, without the surrounding
  // quotes.
  error.errorCode = std::string("\x15\"", 2);
  // The commas, quotes and line end here must survive CSV quoting and come back unchanged from the
  // reader.
  error.errorWords = "Block check, \"bad\"\r\nsecond line";
  csv.exchanged(error);
  ExchangeEvent offLine;
  offLine.test = TestKind::repeat;
  // A repeat test brings its own attempt number. Single tests are numbered by the log, and this
  // row in between does not disturb their count of 1, 2, 3.
  offLine.attempt = 7;
  offLine.offLine = true;
  offLine.verdict = Verdict::noReply;
  csv.exchanged(offLine);
  ExchangeEvent again = single;  // a third single test of the session
  csv.exchanged(again);

  const std::vector<std::vector<std::string>> rows = parseCsv(text);
  const std::vector<std::vector<std::string>> expected = {
      {"time", "test", "attempt", "sent_hex", "received_hex", "response_us", "verdict",
       "error_code", "error_words"},
      {"2026-12-22T18:20:00.123456+01:00", "single", "1", "5E 42 52 57 48 31 5E 43 62",
       "3A 30 31 57 48 37 4B 32 54", "1876", "pass", "", ""},
      {"2026-12-22T18:20:01.123456+01:00", "single", "2", "5E 42 52 57 48 31 5E 43 62",
       "3F 30 31 15 22 78 2C", "1876", "error", "\\u0015\\\"",
       "Block check, \"bad\"\r\nsecond line"},
      {"2026-12-22T18:20:02.123456+01:00", "repeat", "7", "", "", "", "no reply", "", ""},
      {"2026-12-22T18:20:03.123456+01:00", "single", "3", "5E 42 52 57 48 31 5E 43 62",
       "3A 30 31 57 48 37 4B 32 54", "1876", "pass", "", ""},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(text.substr(0, kCsvHeader.size()), kCsvHeader);
}

TEST(CsvLog, AWriteThatFailsStopsTheFileAndLeavesOneNotice) {
  int writes = 0;
  CsvLog csv(
      [&](std::string_view) {
        ++writes;
        return std::optional<std::string>("out.csv: No space left on device");
      },
      [] { return LocalTime{}; });
  csv.writeHeader();
  csv.exchanged(ExchangeEvent{});
  // The failed header was the one write tried; the exchange after it did not reach the writer.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(csv.takeNotice(), "CSV file stopped: out.csv: No space left on device");
  EXPECT_EQ(csv.takeNotice(), "");
}

}  // namespace
}  // namespace rs422
