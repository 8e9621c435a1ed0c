// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "log/json_lines_log.hpp"
#include "platform/termination.hpp"
#include "support/json_reader.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::JsonValue;
using testing::Program;

// A program whose events go to a log kept in memory; writes fail once `failAfter` lines are
// written.
struct LoggedProgram {
  // Members are built in the order they stand here. The log comes last because its callback reads
  // lines and failAfter through `this`, so both exist before it and outlive it. The captured
  // `this` also means that an object of this type must stay where it was made.
  Program p;
  std::vector<std::string> lines;
  // SIZE_MAX is a size the vector cannot reach, so writes succeed until a test lowers the limit.
  std::size_t failAfter = SIZE_MAX;
  JsonLinesLog log{[this](std::string_view line) -> std::optional<std::string> {
                     // The size is compared before the line is stored, so a refused line leaves no
                     // trace. With failAfter at 3 the sizes 0, 1 and 2 are let through, the fourth
                     // write gets the error text, and lines stays at 3.
                     if (lines.size() >= failAfter)
                       return "/var/log/bench.log: No space left on device";
                     lines.emplace_back(line);
                     return std::nullopt;
                   },
                   [] { return LocalTime{2026, 12, 22, 10, 0, 0, 0, 0}; }};

  // The start record is written here, before a test presses a key. It is therefore record 0 in
  // these tests and uses up one of the lines that failAfter allows.
  LoggedProgram() {
    p.recorder.add(log);
    log.started("1.0.0", p.session, {"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"});
  }

  // A line that does not parse fails the test but still adds an empty value, so record n stays
  // line n and the later checks by index do not shift.
  std::vector<JsonValue> records() const {
    std::vector<JsonValue> values;
    for (const std::string& line : lines) {
      std::string error;
      std::optional<JsonValue> value = testing::parseJson(line, &error);
      EXPECT_TRUE(value) << error << "\n" << line;
      values.push_back(value.value_or(JsonValue{}));
    }
    return values;
  }
};

// Comparing the whole sequence checks the number and the order of the records at once. The tests
// do that with ASSERT_EQ, so a missing record ends the test before a fixed index reads past the
// end.
std::vector<std::string> eventsOf(const std::vector<JsonValue>& records) {
  std::vector<std::string> events;
  for (const JsonValue& r : records) events.push_back(r["event"].text);
  return events;
}

TEST(ExchangeLog, RecordsEveryEventOfARunWithCountsThatMatchTheScreen) {
  LoggedProgram l;
  Program& p = l.p;
  // Counts the commands alone: the on-line request starts with ^D and is answered before the
  // switch. Commands 0 and 1 are thus the single tests, and 2 to 5 the four repeated attempts.
  int command = 0;
  p.port.controller = [&command](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    switch (command++) {
      case 0:
        return std::vector<Arrival>{{0.0625, ":01WH7K2T"}};  // the single test
      case 1:
        return std::vector<Arrival>{{0.03, "?0105"}};  // the second single test: an error
      case 2:
      case 5:
        return std::vector<Arrival>{{0.02, ":01WH"}};  // pass
      case 3:
        return std::vector<Arrival>{{0.02, std::string(":01W\x88", 5)}};  // fail
      // Command 4, the third repeated attempt, ends up here and gets no bytes at all.
      default:
        return std::vector<Arrival>{};  // no reply
    }
  };
  p.keyboard.type("7  O");
  p.run();
  // The stop key comes during the no-reply attempt: one more attempt follows.
  p.keyboard.type(" ");
  // The two attempts before the silent one are answered after 0.02 s each, so a key due one second
  // from now finds the program waiting for the reply that does not come.
  p.keyboard.typeAt(p.clock.now() + 1.0, "s");
  p.run();
  EXPECT_EQ(p.text(23, 5, 20), "Pass Rate :  50.00 %");
  // The screen's figures are copied before the next 7 goes off-line, to be held against the
  // repeat-end record further down.
  const std::string passes = p.text(18, 25, 3);
  const std::string failures = p.text(19, 25, 3);
  const std::string noReplies = p.text(20, 30, 3);
  const std::string lastResponseTime = p.text(21, 25, 7);
  p.keyboard.type("7");
  p.run();

  const std::vector<JsonValue> r = l.records();
  ASSERT_EQ(eventsOf(r), (std::vector<std::string>{"start", "on-line", "exchange", "exchange",
                                                   "exchange", "exchange", "exchange", "exchange",
                                                   "repeat-end", "off-line"}));
  EXPECT_EQ(r[0]["settings"]["baud"].text, "9600");
  EXPECT_EQ(r[0]["devices"]["COM1"].text, "/dev/ttyUSB0");
  EXPECT_EQ(r[1]["device"].text, "/dev/ttyUSB0");
  // The control codes of this protocol travel as two printable characters, a caret and a letter:
  // 5E 44 is ^D, 5E 42 is ^B, and the last byte, 62, is the b.
  EXPECT_EQ(r[1]["sent"]["hex"].text, "5E 44 5E 42 30 31 5E 45 5E 43 62");
  EXPECT_EQ(r[1]["received"]["text"].text, ":01");
  EXPECT_EQ(r[1]["response_us"].number, 50000);

  const JsonValue& single = r[2];
  EXPECT_EQ(single["test"].text, "single");
  EXPECT_EQ(single["sent"]["text"].text, "^BRWH1^Cb");
  EXPECT_EQ(single["received"]["text"].text, ":01WH7K2T");
  EXPECT_EQ(single["response_time"].text, ".0625");  // as row 18 shows it
  EXPECT_EQ(single["response_us"].number, 62500);
  EXPECT_EQ(single["verdict"].text, "pass");
  // The reply was ?0105, whose last two digits are the error code.
  EXPECT_EQ(r[3]["verdict"].text, "error");
  EXPECT_EQ(r[3]["error_code"].text, "05");
  EXPECT_EQ(r[3]["error_words"].text, "Invalid decimal point position");
  EXPECT_TRUE(r[3]["response_time"].isNull());  // an error reply shows no time

  // The verdicts in attempt order. The repeated attempts are records 4 to 7, after the start, the
  // on-line and the two single exchanges, and their attempt numbers count from 1 again.
  const char* verdicts[] = {"pass", "fail", "no reply", "pass"};
  for (int i = 0; i < 4; ++i) {
    const JsonValue& e = r[static_cast<std::size_t>(4 + i)];
    EXPECT_EQ(e["test"].text, "repeat");
    EXPECT_EQ(e["attempt"].number, i + 1);
    EXPECT_EQ(e["verdict"].text, verdicts[i]);
  }
  // A byte above 7F must come back from the JSON text as the same single byte, and appear in the
  // hex as 88.
  EXPECT_EQ(r[5]["received"]["text"].text, std::string(":01W\x88", 5));
  EXPECT_EQ(r[5]["received"]["hex"].text, "3A 30 31 57 88");
  EXPECT_EQ(r[5]["response_us"].number, 20000);  // the form's clock reads in steps, this does not
  EXPECT_EQ(r[7]["response_time"].text, lastResponseTime);
  // Silence is logged as null, which keeps it apart from a reply that was received.
  EXPECT_TRUE(r[6]["received"].isNull());

  const JsonValue& end = r[8];
  EXPECT_EQ(end["attempts"].number, 4);
  EXPECT_EQ(end["passes"].number, 2);
  EXPECT_EQ(end["failures"].number, 1);
  EXPECT_EQ(end["no_replies"].number, 1);
  // The screen texts are three columns wide and hold the number with a blank on either side.
  EXPECT_EQ(passes, " 2 ");
  EXPECT_EQ(failures, " 1 ");
  EXPECT_EQ(noReplies, " 1 ");
  EXPECT_EQ(end["pass_rate"].number, 50.0);
  // The failed attempt counts here along with the two passes, as it had a reply; the silent one
  // has no time to give. All three replies took 0.02 s, so the smallest and the largest are both
  // 20000.
  EXPECT_EQ(end["response_us"]["count"].number, 3);
  EXPECT_EQ(end["response_us"]["min"].number, 20000);
  EXPECT_EQ(end["response_us"]["max"].number, 20000);
}

TEST(ExchangeLog, RecordsTheFailuresThatTheRecoveryHandles) {
  LoggedProgram l;
  Program& p = l.p;
  // The open keeps failing until the reset below. The device and the reason set here are the texts
  // the failure record must carry.
  p.port.openFailure = Failure::deviceUnavailable;
  p.port.failureDevice = "/dev/ttyUSB0";
  p.port.failureReason = "No such file or directory";
  p.keyboard.type("7k");
  p.run();
  p.port.openFailure.reset();
  p.port.controller = [](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    return std::vector<Arrival>{{0.05, ":01WH"}};
  };
  // One read fails and the ones after it work, so the same 7 still brings the link on-line.
  p.port.pendingIoErrors = 1;
  p.keyboard.type("7 ");
  p.run();
  const std::vector<JsonValue> r = l.records();
  ASSERT_EQ(eventsOf(r),
            (std::vector<std::string>{"start", "failure", "failure", "on-line", "exchange"}));
  EXPECT_EQ(r[1]["number"].number, 68);
  EXPECT_EQ(r[1]["words"].text, "Wrong Com Port");
  EXPECT_EQ(r[1]["device"].text, "/dev/ttyUSB0");
  EXPECT_EQ(r[1]["reason"].text, "No such file or directory");
  // This flag tells the two kinds of failure apart: the failed open closes the link, while the
  // read error in the next record leaves it up.
  EXPECT_TRUE(r[1]["closes_link"].boolean);
  // The device I/O error of the read while going on-line: counted, and the read goes on.
  EXPECT_EQ(r[2]["number"].number, 57);
  EXPECT_EQ(r[2]["words"].text, "Device I/O error");
  EXPECT_FALSE(r[2]["closes_link"].boolean);
  EXPECT_TRUE(r[3]["answered"].boolean);
}

TEST(ExchangeLog, AWriteThatFailsIsToldOnceOnRow25AndTheTestGoesOn) {
  LoggedProgram l;
  Program& p = l.p;
  l.failAfter = 3;  // start, on-line, one exchange
  p.port.controller = [](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    return std::vector<Arrival>{{0.05, ":01WH"}};
  };
  p.keyboard.type("O7");
  p.run();
  p.keyboard.type(" ");
  p.keyboard.typeAt(p.clock.now() + 1.0, "s");
  p.run();
  EXPECT_EQ(p.trimmedRow(25),
            "  Exchange log stopped: /var/log/bench.log: No space left on device");
  // Column 3 is the first letter of the notice, after its two blanks; 14 is yellow.
  EXPECT_EQ(p.console.cell(25, 3).foreground, 14);
  EXPECT_EQ(p.text(23, 5, 20), "Pass Rate : 100.00 %");
  // The log took one exchange before it was full, so a higher pass count can only come from
  // attempts made after the write failed.
  EXPECT_GT(std::stoi(p.text(18, 25, 4)), 3);  // the test ran on after the notice
  EXPECT_EQ(l.lines.size(), 3U);
  // Told once: on the form drawn afresh, a later exchange leaves row 25 alone.
  p.keyboard.type("O ");
  p.run();
  // Row 17 shows that the single exchange did take place. Without this check an empty row 25 could
  // simply mean that nothing ran.
  EXPECT_EQ(p.text(17, 5, 16), "Received message");
  EXPECT_EQ(p.trimmedRow(25), "");
}

// A failure (the adapter pulled out, which the recovery reports) or SIGTERM (which the
// port's wait throws, and the program ends on) during the third attempt's wait.
TEST(ExchangeLog, ARepeatedTestThatAFailureOrASignalCutsShortStillLogsItsEndWithTheCountsSoFar) {
  const struct {
    const char* endedBy;
    // Called from the controller when the third command arrives, so the fault is set up while that
    // attempt is under way.
    std::function<void(Program&)> cut;
    bool programEnds;         // the signal ends the program; the recovery goes on after a failure
    const char* eventBefore;  // the event logged before the repeat-end
  } cases[] = {
      {"failure",
       [](Program& p) {
         p.port.serviceFailure = Failure::deviceFault;
         p.port.failureDevice = "/dev/ttyUSB0";
         p.port.failureReason = "Input/output error";
       },
       false, "failure"},
      {"signal",
       [](Program& p) {
         // The reply is due after 0.02 s and the signal after 0.01 s, so the signal strikes during
         // the wait.
         p.port.signalAt = p.clock.now() + 0.01;
         p.port.onSignal = [] { throw TerminationRequest{15}; };
       },
       true, "exchange"},
  };
  for (const auto& c : cases) {
    LoggedProgram l;
    Program& p = l.p;
    int command = 0;
    p.port.controller = [&p, &command, &c](const std::string& received) {
      if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
      // The cut comes with the third command, and the reply returned below is not counted any
      // more: the log must show two attempts and two passes.
      if (++command == 3) c.cut(p);
      return std::vector<Arrival>{{0.02, ":01WH"}};
    };
    p.keyboard.type("O7 ");
    if (c.programEnds) {
      // The exception leaves run(), so the repeat-end record has to be written by the time it gets
      // out; nothing runs afterwards that could add it.
      EXPECT_THROW(p.run(), TerminationRequest);
    } else {
      p.run();
    }
    const std::vector<JsonValue> r = l.records();
    ASSERT_GE(r.size(), 2U);
    const JsonValue& end = r.back();
    ASSERT_EQ(end["event"].text, "repeat-end") << c.endedBy << "\n" << l.lines.back();
    EXPECT_EQ(end["attempts"].number, 2) << c.endedBy;
    EXPECT_EQ(end["passes"].number, 2) << c.endedBy;
    EXPECT_EQ(end["ended_by"].text, c.endedBy);
    // A failure is logged before the end of the test it cuts short. A signal has no record of its
    // own at this point, so the exchange of the second attempt comes before the end.
    EXPECT_EQ(r[r.size() - 2]["event"].text, c.eventBefore) << c.endedBy;
  }
}

TEST(ExchangeLog, ExchangesAndGoingOffLineNameThePortThatIsOpenAfterTheEditorsChangedIt) {
  LoggedProgram l;
  Program& p = l.p;
  p.port.controller = [](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    return std::vector<Arrival>{{0.02, ":01WH"}};
  };
  p.keyboard.type("7TBA 7");  // on-line on COM1 at 9600, N; then COM2, 1200, O; a test; off
  p.run();
  const std::vector<JsonValue> r = l.records();
  ASSERT_EQ(eventsOf(r), (std::vector<std::string>{"start", "on-line", "exchange", "off-line"}));
  // The form has moved on to other settings by now, yet both records must name the port as it was
  // opened by the first 7.
  for (const JsonValue& event : {r[2], r[3]}) {
    EXPECT_EQ(event["port"].text, "COM1:9600,N,8,1,RS,LF") << event["event"].text;
    EXPECT_EQ(event["device"].text, "/dev/ttyUSB0") << event["event"].text;
  }
}

}  // namespace
}  // namespace rs422
