// SPDX-License-Identifier: MIT
// Reading exchange logs for the report: the line scanner, the log's times, and what a log
// that is bad, cut short or not a log at all gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/json_lines_log.hpp"
#include "report/json_line.hpp"
#include "report/log_events.hpp"
#include "report/log_reading.hpp"
#include "report/report_tool.hpp"
#include "support/synthetic_log.hpp"

namespace rs422 {
namespace {

// Tests the report's input from a single line up to the whole tool. JsonLine scans one line and
// then answers for its members, parseLogTime reads a time, readLog passes a file's events to a
// ReportBuilder and gives an error or warnings, and runReportTool turns arguments into a page and
// a status. The file tests make a log with the synthetic writer and then cut, insert or replace
// single lines. They therefore depend on its order: start, on-line, the exchanges, repeat-end,
// end.
TEST(JsonLine, TakesJsonObjectsAndNamesWhatIsWrongWithAnythingElse) {
  struct Case {
    std::string line;
    std::string error;  // empty: taken
  };
  // Columns count from 1 and name the place where the scan stopped. In {"a":01} the 0 is already a
  // whole number, so the 1 at column 7 is the surprise. In the last case five characters come
  // before the brackets, so column 38 is the thirty-third bracket, the first that is refused.
  const Case cases[] = {
      {R"({"event":"end","n":-1.5e3,"a":[1,{"b":null}],"t":true})", ""},
      {" { } ", ""},
      {R"({"a":1)", "expected ',' or '}' at column 7"},
      {R"({"a":"x\u00"})", "bad \\u escape at column 9"},
      {R"({"a":"x\q"})", "bad escape in a string at column 9"},
      {"{\"a\":\"\x01\"}", "control character in a string at column 7"},
      {R"({"a":01})", "expected ',' or '}' at column 7"},
      {R"({"a":1} x)", "text after the object at column 9"},
      {R"([1])", "not a JSON object at column 1"},
      {R"({"a":nul})", "unknown word at column 6"},
      {R"({"a":"open)", "string not closed at column 11"},
      {"", "not a JSON object at column 1"},
      {std::string(40, '[') + std::string(40, ']'), "not a JSON object at column 1"},
      {R"({"a":)" + std::string(40, '[') + std::string(40, ']') + "}",
       "nested too deeply at column 38"},
  };
  // One scanner reads all the lines, so what a refused line leaves behind must not affect the next
  // one.
  JsonLine json;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(json.scan(c.line, error), c.error.empty()) << c.line;
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error) << c.line;
    }
  }
}

TEST(JsonLine, MembersAndTheirValues) {
  JsonLine json;
  std::string error;
  ASSERT_TRUE(json.scan(
      R"({"event":"exchange","attempt":12,"sent":{"text":"^B\u0013\\\"\u00E9","hex":"5E"},"received":null,"big":1e3})",
      error))
      << error;
  EXPECT_EQ(textOf(*json.member("event")), "exchange");
  EXPECT_EQ(integerOf(*json.member("attempt")), 12);
  // 1e3 equals 1000, but integerOf gives nothing for a number written with an exponent.
  EXPECT_EQ(integerOf(*json.member("big")), std::nullopt);
  EXPECT_EQ(textOf(*memberOf(*json.member("sent"), "text")), std::string("^B\x13\\\"\xE9", 6));
  EXPECT_EQ(json.member("received")->kind, JsonValue::Kind::null);
  EXPECT_FALSE(json.member("missing"));
  // Looking for a member in a null gives nothing, so a missing reply can be asked for its text
  // without a check of its kind first.
  EXPECT_FALSE(memberOf(*json.member("received"), "text"));
}

TEST(LogTime, ReadsWhatTheLogWritesAndRefusesTheRest) {
  const std::optional<LocalTime> t = parseLogTime("2026-12-22T18:20:19.123456-05:30");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2026);
  EXPECT_EQ(t->month, 12);
  EXPECT_EQ(t->day, 22);
  EXPECT_EQ(t->hour, 18);
  EXPECT_EQ(t->minute, 20);
  EXPECT_EQ(t->second, 19);
  EXPECT_EQ(t->microsecond, 123456);
  // The sign covers the minutes as well as the hours: -05:30 is -19,800 seconds, while adding the
  // minutes to the negative hours would give -16,200.
  EXPECT_EQ(t->utcOffsetSeconds, -(5 * 3600 + 30 * 60));
  // Each text breaks the form in one way: no fraction, a month 13, a space for the T, a letter
  // among the digits, a Z for the offset, and nothing at all.
  for (const char* bad : {"2026-12-22T18:20:19+01:00", "2026-13-22T18:20:19.123456+01:00",
                          "2026-12-22 18:20:19.123456+01:00", "2026-12-22T18:20:19.12345x+01:00",
                          "2026-12-22T18:20:19.123456Z", ""}) {
    EXPECT_FALSE(parseLogTime(bad)) << bad;
  }
}

class LogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so two tests of this fixture that run at the
    // same time do not overwrite or remove each other's files.
    directory_ =
        std::filesystem::temp_directory_path() /
        ("rs422report-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (directory_ / name).string();
    // Binary mode keeps the line ends exactly as given. The stream is a temporary and closes at
    // the end of this statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A real log of `exchanges` batch exchanges, as lines with their line ends.
  static std::vector<std::string> logLines(std::int64_t exchanges) {
    std::vector<std::string> lines;
    testing::writeSyntheticLog(
        [&](std::string_view line) {
          lines.emplace_back(line);
          // The writer passes lines without their ends. Adding them here lets joined simply string
          // the lines together and lets a test cut the last one off.
          lines.back() += '\n';
          return std::optional<std::string>();
        },
        {{TestKind::batch, exchanges}}, LocalTime{2026, 12, 22, 18, 0, 0, 0, 3600});
    return lines;
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }

  std::filesystem::path directory_;
};

TEST_F(LogFiles, AGoodLogGivesItsRunWithoutAWord) {
  const std::string path = file("good.jsonl", joined(logLines(30)));
  ReportBuilder builder;
  const LogReading reading = readLog(path, builder);
  // The text after << is evaluated only when the check fails, which is when there is an error to
  // dereference.
  EXPECT_FALSE(reading.error) << *reading.error;
  EXPECT_TRUE(reading.warnings.empty());
  const std::vector<RunFigures> runs = builder.finish();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].tally.attempts, 30U);
  EXPECT_EQ(runs[0].source, path);
}

// A late reply is no exchange of its own: it is counted in its run and marked in its bucket.
TEST_F(LogFiles, ALateReplyThatTheRunDiscardedIsCountedInItsRun) {
  std::vector<std::string> lines = logLines(30);
  std::size_t fifth = 0;
  // Only exchange lines raise the count, so the loop stops with the index of the fifth exchange.
  // If there were fewer, the index would equal the number of lines, and the assertion below
  // catches that.
  for (int seen = 0; fifth < lines.size(); ++fifth) {
    if (lines[fifth].find("\"event\":\"exchange\"") != std::string::npos && ++seen == 5) break;
  }
  ASSERT_LT(fifth, lines.size());
  const std::size_t from = lines[fifth].find("\"time\":");
  // The whole time member is copied, up to its comma, so the late line carries the same time as
  // the exchange it belongs to and keeps the log in order.
  const std::string time = lines[fifth].substr(from, lines[fifth].find(',', from) - from);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(fifth) + 1,
               "{\"event\":\"late\"," + time +
                   ",\"test\":\"batch\",\"attempt\":5,\"found\":\"grace\","
                   "\"received\":{\"text\":\":01WH7K2T\",\"hex\":\"3A 30 31 57 48 37 4B 32 54\"},"
                   "\"first_byte_us\":2300000}\n");
  const std::string path = file("late.jsonl", joined(lines));
  ReportBuilder builder;
  const LogReading reading = readLog(path, builder);
  EXPECT_FALSE(reading.error) << *reading.error;
  const std::vector<RunFigures> runs = builder.finish();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].tally.attempts, 30U);
  EXPECT_EQ(runs[0].late, 1U);
  // The sum over all buckets shows that the late reply was marked once and in one bucket only.
  std::uint64_t marked = 0;
  for (const BucketFigures& bucket : runs[0].buckets) marked += bucket.late;
  EXPECT_EQ(marked, 1U);
}

// The lines of rs422test's own events that belong to no figure (a scan's probe, an outage,
// which the report draws from its failure and the going on-line after it) are no unknown
// lines.
TEST_F(LogFiles, ProbeAndOutageLinesArePassedOverWithoutAWarning) {
  std::vector<std::string> lines = logLines(5);
  JsonLinesLog log(
      [&lines](std::string_view line) {
        // The position is worked out anew on each call, because an insert makes earlier iterators
        // invalid. The outage and the probe so end up before the end line in the order they were
        // logged.
        lines.insert(lines.end() - 1, std::string(line) + "\n");  // before the end line
        return std::optional<std::string>();
      },
      [] { return LocalTime{2026, 12, 22, 18, 0, 1, 0, 3600}; });
  OutageEvent outage;
  outage.attempt = 3;
  outage.failure.number = 68;
  log.outageEnded(outage);
  log.probed(ProbeEvent{});
  const std::string path = file("outage.jsonl", joined(lines));
  ReportBuilder builder;
  const LogReading reading = readLog(path, builder);
  EXPECT_FALSE(reading.error) << *reading.error;
  EXPECT_TRUE(reading.warnings.empty()) << reading.warnings.front();
  ASSERT_EQ(builder.finish().size(), 1U);
}

TEST_F(LogFiles, WhatIsWrongIsNamedWithTheFileAndTheLine) {
  std::vector<std::string> lines = logLines(5);  // start, on-line, 5 exchanges, repeat-end, end
  std::vector<std::string> broken = lines;
  // Index 3 is the fourth line of the file, as the expected message says. The text stops after 62
  // characters, the last a comma, so the missing key is reported at column 63.
  broken[3] = "{\"event\":\"exchange\",\"time\":\"2026-12-22T18:00:00.300000+01:00\",\n";
  std::vector<std::string> noVerdict = lines;
  noVerdict[4] =
      R"({"event":"exchange","time":"2026-12-22T18:00:00.400000+01:00","test":"batch","attempt":3})"
      "\n";
  // The first line is now the on-line event: good JSON and a known event, but a log must begin
  // with its start line.
  std::vector<std::string> startless(lines.begin() + 1, lines.end());
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // after "path"
  };
  const Case cases[] = {
      {"text.txt", "hello\nworld\n",
       ":1: not an exchange log of rs422test: not JSON: not a JSON object at column 1"},
      {"broken.jsonl", joined(broken), ":4: not JSON: expected a key at column 63"},
      {"verdict.jsonl", joined(noVerdict),
       ":5: not an event of an rs422test log: no valid \"verdict\""},
      {"startless.jsonl", joined(startless),
       ":1: not an exchange log of rs422test: it does not begin with its start line"},
      {"other.json",
       "{\"event\":\"start\",\"time\":\"2026-12-22T18:00:00.000000+01:00\",\"program\":\"x\"}\n",
       ":1: not an exchange log of rs422test: it does not begin with its start line"},
      {"empty.jsonl", "", ": empty, not an exchange log of rs422test"},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name, c.text);
    ReportBuilder builder;
    const LogReading reading = readLog(path, builder);
    ASSERT_TRUE(reading.error) << c.name;
    EXPECT_EQ(*reading.error, path + c.error);
  }
  ReportBuilder builder;
  const std::string missing = (directory_ / "missing.jsonl").string();
  const LogReading reading = readLog(missing, builder);
  ASSERT_TRUE(reading.error);
  // What follows the path is left open, since it is a reason for the failed opening. Finding the
  // prefix from position 0 backwards can match only at the start.
  EXPECT_EQ(reading.error->rfind(missing + ": ", 0), 0U) << *reading.error;
}

TEST_F(LogFiles, ATruncatedLastLineIsPassedOverWithAWarning) {
  std::vector<std::string> lines = logLines(8);
  lines.resize(lines.size() - 2);  // the run was killed: no repeat-end, no end
  const std::string whole = lines.back();
  lines.back() = whole.substr(0, whole.size() / 2);  // and its last line is cut short
  const std::string path = file("killed.jsonl", joined(lines));
  ReportBuilder builder;
  const LogReading reading = readLog(path, builder);
  EXPECT_FALSE(reading.error) << *reading.error;
  ASSERT_EQ(reading.warnings.size(), 1U);
  EXPECT_EQ(reading.warnings[0], path + ":" + std::to_string(lines.size()) +
                                     ": the last line is cut short and was passed over");
  const std::vector<RunFigures> runs = builder.finish();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].tally.attempts, 7U);
  EXPECT_EQ(runs[0].ending, "the log ends without the program's end");

  // A last line without its line end that is whole is taken; CR LF line ends are too.
  std::string crlf;
  for (std::string line : logLines(3)) {
    // Each line ends in a line feed, so inserting before its last character makes CR LF.
    line.insert(line.size() - 1, "\r");
    crlf += line;
  }
  // This takes off only the final line feed, so the last line ends in a bare CR and must still be
  // taken as whole.
  crlf.pop_back();
  ReportBuilder again;
  const LogReading whole_ = readLog(file("crlf.jsonl", crlf), again);
  EXPECT_FALSE(whole_.error);
  EXPECT_TRUE(whole_.warnings.empty());
  const std::vector<RunFigures> three = again.finish();
  ASSERT_EQ(three.size(), 1U);
  EXPECT_EQ(three[0].ending, "ran to its end");
}

TEST_F(LogFiles, TheProgramsStatusSaysWhetherTheReportWasWritten) {
  const std::string good = file("good.jsonl", joined(logLines(10)));
  const std::string bad = file("bad.jsonl", "not a log\n");
  const std::string page = (directory_ / "report.html").string();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;  // the start of what goes to standard error
  };
  // Status 0 means that the page was written, 1 that a log or the page's path failed, and 2 that
  // the arguments were wrong. One bad log among good ones is enough for no page at all.
  const Case cases[] = {
      {{good, "-o", page}, 0, ""},
      {{good, bad, "-o", page}, 1, "rs422report: " + bad + ":1: not an exchange log of rs422test"},
      {{good}, 2, "rs422report: -o FILE is missing"},
      {{"-o", page}, 2, "rs422report: no log named"},
      {{good, "-o", page, "--colour"}, 2, "rs422report: "},
      {{good, "-o", (directory_ / "no" / "such" / "report.html").string()}, 1, "rs422report: "},
  };
  for (const Case& c : cases) {
    // The page of an earlier case must not pass for the work of this one.
    std::filesystem::remove(page);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runReportTool(c.arguments, out, err), c.status) << err.str();
    EXPECT_EQ(err.str().rfind(c.err, 0), 0U) << err.str();
    EXPECT_EQ(std::filesystem::exists(page), c.status == 0);
    // Whether the page was written or not, no partly written copy may stay beside it.
    EXPECT_FALSE(std::filesystem::exists(page + ".part"));
  }
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runReportTool({"--version"}, out, err), 0);
  // Only the major version is compared, so a later 1.x release does not break the test.
  EXPECT_EQ(out.str().rfind("rs422report 1.", 0), 0U);
}

}  // namespace
}  // namespace rs422
