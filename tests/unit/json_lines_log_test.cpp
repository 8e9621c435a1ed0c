// SPDX-License-Identifier: MIT
#include "log/json_lines_log.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log/iso_time.hpp"
#include "log/json_object.hpp"
#include "log/json_text.hpp"
#include "support/json_reader.hpp"

namespace rs422 {
namespace {

using testing::JsonValue;
using testing::parseJson;

// Checks that a line is valid JSON and returns its value. On bad input it records a failure with
// the parser's message and returns a default value, so the caller's remaining checks still run.
JsonValue parsed(const std::string& line) {
  std::string error;
  std::optional<JsonValue> value = parseJson(line, &error);
  EXPECT_TRUE(value) << error << "\n" << line;
  return value.value_or(JsonValue{});
}

TEST(JsonText, AnyBytesMakeAValidPrintableStringThatReadsBackAsTheSameBytes) {
  std::string every;
  // One string with each of the 256 byte values, zero included.
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string cases[] = {every, "", "plain", "\"quoted\\\"",
                               std::string("\0\x1B\x7F\xFF", 4)};
  for (const std::string& bytes : cases) {
    const std::string json = jsonString(bytes);
    for (char c : json) {
      // Printable ASCII alone passes, so control bytes, 0x7F and bytes from 0x80 up must have been
      // escaped.
      ASSERT_TRUE(c >= 32 && c <= 126)
          << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
    std::optional<JsonValue> value = parseJson(json);
    ASSERT_TRUE(value) << json;
    EXPECT_EQ(value->text, bytes) << json;
  }
  EXPECT_EQ(jsonString(std::string("^B\x13\\\"\xE9", 6)), R"("^B\u0013\\\"\u00E9")");
}

TEST(JsonText, AnOutsideTextThatIsValidUtf8KeepsItsCharactersAndEscapesOnlyControls) {
  // The bytes C2 9B are valid UTF-8 for the control character U+009B, so they turn into one escape
  // and not two. That literal is split before the "b" because a hex escape would otherwise take
  // the letter as a further digit.
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"/dev/d\xC3\xA9", "\"/dev/d\xC3\xA9\""},
      {"C:\\t\"x\"", R"("C:\\t\"x\"")"},
      {"a\x1B\x7F\xC2\x9B"
       "b",
       R"("a\u001B\u007F\u009Bb")"},
      {"d\xE9", R"("d\u00E9")"},  // not UTF-8: each byte as a code point, as for bytes
  };
  for (const auto& c : cases) EXPECT_EQ(jsonText(c.text), c.json) << c.text;
}

TEST(JsonText, HexPairsBetweenSpaces) {
  EXPECT_EQ(hexBytes("^BRWH1^Cb"), "5E 42 52 57 48 31 5E 43 62");
  // The explicit length keeps the leading zero byte, which would otherwise end the literal.
  EXPECT_EQ(hexBytes(std::string("\0\xFF", 2)), "00 FF");
  EXPECT_EQ(hexBytes(""), "");
}

TEST(JsonObject, NumbersStayValidJson) {
  JsonObject o;
  // The last argument of real() is the number of decimals, so 0.06 is rounded to 0.1. JSON has no
  // NaN, hence the null. decimal() passes text on as a bare number when JSON allows it as one; a
  // percent sign or leading zeros make it a quoted string instead.
  o.real("mean", 2150.5, 1)
      .real("round", 0.06, 1)
      .real("nan", std::nan(""), 1)
      .decimal("rate", "93.33")
      .decimal("odd", "%100.00")
      .decimal("zeros", "007");
  EXPECT_EQ(o.line(),
            R"({"mean":2150.5,"round":0.1,"nan":null,"rate":93.33,"odd":"%100.00","zeros":"007"})");
}

TEST(IsoTime, LocalTimeWithMicrosecondsAndItsOffset) {
  EXPECT_EQ(isoTime({2026, 3, 29, 1, 59, 59, 999999, 0}), "2026-03-29T01:59:59.999999+00:00");
  // The offset is given in seconds east of UTC: -19800 is five and a half hours behind, written
  // -05:30.
  EXPECT_EQ(isoTime({2027, 1, 2, 3, 4, 5, 6, -19800}), "2027-01-02T03:04:05.000006-05:30");
  // A leap second is written as 60 and does not carry into the next minute.
  EXPECT_EQ(isoTime({2026, 12, 31, 23, 59, 60, 0, 20700}), "2026-12-31T23:59:60.000000+05:45");
}

// Runs the log against a writer that stores lines in memory and a clock that stands still, so
// whole lines can be compared with fixed text.
class JsonLinesLogTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  std::optional<std::string> failWith;  // the next writes fail with this reason
  JsonLinesLog log{[this](std::string_view line) -> std::optional<std::string> {
                     // A reason returned from the writer tells the log that the write failed, and
                     // the line is not stored.
                     if (failWith) return failWith;
                     lines.emplace_back(line);
                     return std::nullopt;
                   },
                   [] { return LocalTime{2026, 12, 22, 18, 20, 19, 123456, 3600}; }};

  void SetUp() override {
    SessionState session;
    resetSession(session);
    log.started("1.0.0", session, {"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"});
  }
};

TEST_F(JsonLinesLogTest, EachEventIsOneLineWithItsFields) {
  log.linkChanged({true, "COM1:9600,N,8,1,RS,LF", "^D^B01^E^Cb", true, ":01", 0.0021});
  ExchangeEvent exchange;
  exchange.test = TestKind::repeat;
  exchange.attempt = 3;
  exchange.sent = "^BRWH1^Cb";
  exchange.replied = true;
  exchange.received = "?0105";
  exchange.shownResponseTime = "0.10156";
  // This is 101562.5 microseconds, rounded to 101563 in the line. The shown time is a separate
  // text and is logged as it stands.
  exchange.responseSeconds = 0.1015625;
  exchange.verdict = Verdict::fail;
  exchange.errorCode = "05";
  exchange.errorWords = "Invalid decimal point position";
  log.exchanged(exchange);
  log.failureHandled({68, "Wrong Com Port", "/dev/ttyUSB0", "No such file or directory", true});
  // The rate arrives padded with a blank, " 33.33", and still has to come out as the bare number
  // 33.33.
  log.repeatEnded({3, 1, 1, 1, 0, " 33.33", {2, 2100, 2150.5, 2100, 2201, 2201, 2201}, {}});
  // The event carries just the port string; the log finds /dev/ttyUSB0 from its COM1 part and the
  // names given at the start.
  log.linkChanged({false, "COM1:9600,N,8,1,RS,LF", "", false, "", 0.0});
  log.ended(0, std::nullopt);
  const std::vector<std::string> want{
      R"({"event":"start","time":"2026-12-22T18:20:19.123456+01:00","program":"rs422test",)"
      R"("version":"1.0.0","settings":{"port":"com1","device":"COM1","baud":"9600","parity":"N",)"
      R"("data_bits":"8","protocol":"ASCII","block_check":"off","address":"01","command":"R",)"
      R"("mnemonic":"WH","value":"0","mode":"Single","expect":""},"devices":{"COM1":)"
      R"("/dev/ttyUSB0","COM2":"/dev/ttyS1","COM3":"/dev/ttyS2","COM4":"/dev/ttyS3"}})",
      R"({"event":"on-line","time":"2026-12-22T18:20:19.123456+01:00","port":)"
      R"("COM1:9600,N,8,1,RS,LF","device":"/dev/ttyUSB0","sent":{"text":"^D^B01^E^Cb","hex":)"
      R"("5E 44 5E 42 30 31 5E 45 5E 43 62"},"answered":true,"received":{"text":":01","hex":)"
      R"("3A 30 31"},"response_us":2100})",
      R"({"event":"exchange","time":"2026-12-22T18:20:19.123456+01:00","test":"repeat",)"
      R"("attempt":3,"sent":{"text":"^BRWH1^Cb","hex":"5E 42 52 57 48 31 5E 43 62"},)"
      R"("received":{"text":"?0105","hex":"3F 30 31 30 35"},"response_time":"0.10156",)"
      R"("response_us":101563,"verdict":"fail","error_code":"05","error_words":)"
      R"("Invalid decimal point position"})",
      R"({"event":"failure","time":"2026-12-22T18:20:19.123456+01:00","number":68,"words":)"
      R"("Wrong Com Port","device":"/dev/ttyUSB0","reason":"No such file or directory",)"
      R"("closes_link":true})",
      R"({"event":"repeat-end","time":"2026-12-22T18:20:19.123456+01:00","attempts":3,)"
      R"("passes":1,"failures":1,"no_replies":1,"late_replies":0,"pass_rate":33.33,)"
      R"("response_us":{"count":2,)"
      R"("min":2100,"mean":2150.5,"median":2100,"p95":2201,"p99":2201,"max":2201}})",
      R"({"event":"off-line","time":"2026-12-22T18:20:19.123456+01:00","port":)"
      R"("COM1:9600,N,8,1,RS,LF","device":"/dev/ttyUSB0"})",
      R"({"event":"end","time":"2026-12-22T18:20:19.123456+01:00","status":0})",
  };
  // Stops the test on a wrong count, since the loop below indexes both lists.
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(lines[i], want[i]);
    // The comparison would also accept expected text that is itself broken JSON, so the line is
    // parsed as well.
    parsed(lines[i]);
  }
}

TEST_F(JsonLinesLogTest, MissingRepliesAndAnExchangeOffLineAreNulls) {
  ExchangeEvent offLine;
  // The other fields keep their defaults, and the default verdict reads "no reply".
  offLine.offLine = true;
  log.exchanged(offLine);
  log.linkChanged({true, "COM3:1200,E,7,1,RS,LF", "*\\01?CR\n", false, "", 2.0001});
  // Two attempts without a reply leave no response times to summarise. The rate is then still a
  // number, 0, while the median is null.
  log.repeatEnded({2, 0, 0, 2, 0, "  0.00", {}, {}});
  // Status 143 is 128 plus signal 15, as shells report it; the signal is also logged as a field of
  // its own.
  log.ended(143, 15);
  // The start event and the four above.
  ASSERT_EQ(lines.size(), 5U);
  const JsonValue exchange = parsed(lines[1]);
  EXPECT_TRUE(exchange["off_line"].boolean);
  EXPECT_TRUE(exchange["sent"].isNull());
  EXPECT_TRUE(exchange["received"].isNull());
  EXPECT_TRUE(exchange["response_us"].isNull());
  EXPECT_EQ(exchange["verdict"].text, "no reply");
  const JsonValue onLine = parsed(lines[2]);
  EXPECT_EQ(onLine["device"].text, "/dev/ttyS2");
  EXPECT_EQ(onLine["sent"]["text"].text, "*\\01?CR\n");
  EXPECT_FALSE(onLine["answered"].boolean);
  EXPECT_TRUE(onLine["received"].isNull());
  const JsonValue end = parsed(lines[3]);
  EXPECT_EQ(end["pass_rate"].number, 0.0);
  EXPECT_TRUE(end["response_us"]["median"].isNull());
  EXPECT_EQ(parsed(lines[4])["signal"].number, 15);
}

TEST_F(JsonLinesLogTest, AFailedWriteStopsTheLogAndLeavesOneNotice) {
  EXPECT_EQ(log.takeNotice(), "");
  failWith = "/var/log/x.log: No space left on device";
  log.ended(0, std::nullopt);
  EXPECT_EQ(log.takeNotice(), "Exchange log stopped: /var/log/x.log: No space left on device");
  EXPECT_EQ(log.takeNotice(), "");
  // Without this reset the last check could not tell a stopped log from one whose writes still
  // fail.
  failWith.reset();  // room again, but the log stays stopped
  log.ended(0, std::nullopt);
  // The one line is the start event from SetUp, written before the failure.
  EXPECT_EQ(lines.size(), 1U);
  EXPECT_EQ(log.takeNotice(), "");
}

}  // namespace
}  // namespace rs422
