// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/json_lines_log.hpp"
#include "session/event_recorder.hpp"
#include "support/batch_program.hpp"
#include "support/json_reader.hpp"
#include "support/memory_log.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::BatchProgram;
using testing::Controller;
using testing::JsonValue;

// Takes the batch mode through whole runs against a scripted port and checks the exit status, both
// output streams, the JUnit report and the recorded events. A test sets the port's controller to a
// function that turns a sent command into timed arrivals, adds its recorders, and then calls run()
// with command-line arguments. Scripts wrapped in answeringInit count only the test commands,
// because the initialization is answered separately. Many scripts hold references to a test's
// local variables, so these have to live until run() returns.
constexpr const char* kGoodReply = ":01WH7K2T";

// Checks that the key is there first, so that a missing figure is reported by its name. The check
// is an EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns a double.
double figure(const JsonValue& summary, std::string_view key) {
  EXPECT_TRUE(summary.has(key)) << key;
  return summary[key].number;
}

// The rows of the histogram that a text summary ends with.
std::vector<std::string> histogramRows(const std::string& summary) {
  // The rows are taken to be everything after this heading, so a summary that printed more text
  // after the histogram would have it counted as rows.
  const std::size_t heading = summary.find("   from (ms)       count\n");
  std::vector<std::string> rows;
  // No heading gives an empty list; the callers assert that the list is not empty before they use
  // front() and back().
  if (heading == std::string::npos) return rows;
  std::size_t at = summary.find('\n', heading) + 1;
  // Only lines that end in a newline are taken; a last piece without one is dropped.
  for (std::size_t end; (end = summary.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(summary.substr(at, end - at));
  }
  return rows;
}

// Repeats a whole string because the block glyph takes three bytes in UTF-8, which the fill
// constructor of std::string cannot repeat.
std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Every exchange the run reported, as the log would record it.
class ExchangeList final : public NullRecorder {
 public:
  std::vector<ExchangeEvent> exchanges;
  std::vector<FailureEvent> failures;
  void exchanged(const ExchangeEvent& event) override { exchanges.push_back(event); }
  void failureHandled(const FailureEvent& event) override { failures.push_back(event); }
};

// The script gives each attempt one outcome by divisibility, and the loop after the run works out
// the expected totals by the same rules. The first rule that matches wins in both: attempt 77 is
// divisible by 7 and by 11 and counts as silent, not as code 05. Changing the order in one place
// only breaks the counts.
TEST(BatchRun, ThirtyThousandExchangesCountEveryVerdictAndErrorCodeExactly) {
  BatchProgram b;
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    ++n;
    if (n % 7 == 0) return std::vector<Arrival>{};
    if (n % 11 == 0) return std::vector<Arrival>{{0.03, "?0105"}};
    if (n % 13 == 0) return std::vector<Arrival>{{0.03, "?0115"}};
    if (n % 17 == 0) return std::vector<Arrival>{{0.03, ":01WH7K2X"}};
    // Passing replies alternate between 20 ms and 30 ms, and the other replies take 30 ms, which
    // fixes the minimum and maximum checked below.
    return std::vector<Arrival>{{n % 2 == 0 ? 0.02 : 0.03, kGoodReply}};
  });
  EXPECT_EQ(b.run({"--count", "30000", "--expect", "7K2T", "--json", "/dev/ttyUSB0"}), 1);

  long silent = 0, code05 = 0, code15 = 0, wrong = 0, passes = 0;
  for (int i = 1; i <= 30000; ++i) {
    if (i % 7 == 0) {
      ++silent;
    } else if (i % 11 == 0) {
      ++code05;
    } else if (i % 13 == 0) {
      ++code15;
    } else if (i % 17 == 0) {
      ++wrong;
    } else {
      ++passes;
    }
  }
  const JsonValue s = b.summary();
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(figure(s, "attempts"), 30000);
  EXPECT_EQ(figure(s, "passes"), passes);
  // A failure is a reply that was wrong, be it an error code or other data; silence is counted
  // apart from it.
  EXPECT_EQ(figure(s, "failures"), code05 + code15 + wrong);
  EXPECT_EQ(figure(s, "no_replies"), silent);
  EXPECT_EQ(s["error_replies"]["05"]["count"].number, code05);
  EXPECT_EQ(s["error_replies"]["05"]["words"].text, "Invalid decimal point position");
  EXPECT_EQ(s["error_replies"]["15"]["count"].number, code15);
  // Wrong data such as 7K2X is a failure but no error reply, so only the two codes appear here.
  EXPECT_EQ(s["error_replies"].members.size(), 2U);
  // Every reply is timed, failed ones included; only the silent attempts are left out.
  EXPECT_EQ(s["response_us"]["count"].number, 30000 - silent);
  EXPECT_EQ(s["response_us"]["min"].number, 20000);
  EXPECT_EQ(s["response_us"]["max"].number, 30000);
  EXPECT_EQ(s["device"].text, "/dev/ttyUSB0");
  EXPECT_EQ(s["port"].text, "COM1:9600,N,8,1,RS,LF");
  EXPECT_EQ(b.port.sent.size(), 30001U);  // the initialization and every attempt
  EXPECT_EQ(b.err, "");
  EXPECT_FALSE(b.port.isOpen());
}

// The exchanges and the late bytes a run reports.
class LateList final : public NullRecorder {
 public:
  std::vector<ExchangeEvent> exchanges;
  std::vector<LateEvent> late;
  void exchanged(const ExchangeEvent& event) override { exchanges.push_back(event); }
  void lateReplied(const LateEvent& event) override { late.push_back(event); }
};

// The reply limit is just over 2 s and the grace 1 s more, so a reply at 2.3 s is too late for its
// attempt but is still heard. The danger is that its bytes, which match the expected data, are
// taken as the answer to the next command.
TEST(BatchRun, ALateReplyIsDiscardedCountedAndLoggedAndNeverAPassOfALaterExchange) {
  BatchProgram b;
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    // In the grace after the limit: attempts 1 and 3.
    if (++n % 2 == 1 && n < 5) return std::vector<Arrival>{{2.3, kGoodReply}};
    return std::vector<Arrival>{{0.05, kGoodReply}};
  });
  LateList list;
  b.recorder.add(list);
  EXPECT_EQ(b.run({"--count", "5", "--expect", "7K2T", "--json"}), 1);
  ASSERT_EQ(list.exchanges.size(), 5U);
  // In the order of the attempts: the late ones, 1 and 3, stay without a reply although their
  // bytes did arrive.
  const Verdict verdicts[] = {Verdict::noReply, Verdict::pass, Verdict::noReply, Verdict::pass,
                              Verdict::pass};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list.exchanges[i].verdict, verdicts[i]) << "attempt " << i + 1;
    if (list.exchanges[i].replied) {
      EXPECT_EQ(list.exchanges[i].received, kGoodReply) << "attempt " << i + 1;
      // The prompt replies come after 0.05 s, so a time below 0.1 s shows that the exchange was
      // matched with its own reply and not with the one of 2.3 s.
      EXPECT_LT(list.exchanges[i].responseSeconds, 0.1) << "attempt " << i + 1;
    }
  }
  ASSERT_EQ(list.late.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    // Index 0 belongs to attempt 1 and index 1 to attempt 3: a late reply is charged to the
    // attempt that caused it.
    EXPECT_EQ(list.late[i].attempt, static_cast<std::int64_t>(2 * i + 1));
    EXPECT_FALSE(list.late[i].beforeSend);
    EXPECT_NEAR(list.late[i].firstByteSeconds, 2.3, 0.01);
    EXPECT_EQ(list.late[i].bytes, kGoodReply);
  }
  const JsonValue s = b.summary();
  EXPECT_EQ(figure(s, "passes"), 3);
  EXPECT_EQ(figure(s, "no_replies"), 2);
  EXPECT_EQ(figure(s, "late_replies"), 2);
}

// The reply comes at 3.3 s. A grace of 1.5 s after the limit of just over 2 s lasts beyond that
// and catches it, while the default grace of 1 s would already be over. The value therefore has to
// come from the command line for the second case to hold.
TEST(BatchRun, TheLateGraceIsTheOnesGivenAndZeroListensNotAtAll) {
  for (const auto& [grace, late] : {std::pair{"0", 0}, std::pair{"1.5", 1}}) {
    BatchProgram b;
    b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 3.3));
    LateList list;
    b.recorder.add(list);
    b.run({"--count", "1", "--late-grace", grace, "--json"});
    EXPECT_EQ(list.late.size(), static_cast<std::size_t>(late)) << grace;
  }
}

TEST(BatchRun, ASilentControllerGivesNoRepliesAndExitOne) {
  BatchProgram b;
  b.port.controller = testing::answeringInit(testing::silent());
  const double start = b.clock.now();
  EXPECT_EQ(b.run({"--count", "5", "--json"}), 1);
  const JsonValue s = b.summary();
  EXPECT_EQ(figure(s, "no_replies"), 5);
  EXPECT_EQ(figure(s, "passes"), 0);
  EXPECT_EQ(s["pass_rate"].number, 0.0);
  // Without a reply there is no minimum, so the summary has null here; a zero would read as an
  // instant reply.
  EXPECT_TRUE(s["response_us"]["min"].isNull());
  EXPECT_TRUE(s["histogram"].items.empty());
  EXPECT_FALSE(s["passed"].boolean);
  // Each attempt waits out the reply limit, just over 2 s, and the grace of 1 s after it.
  EXPECT_GT(b.clock.now() - start, 5 * 3.0);
  // Five attempts take between 15 s and 15.5 s; the extra second leaves room for what the run does
  // outside them.
  EXPECT_LT(b.clock.now() - start, 5 * 3.1 + 1.0);
}

// The limits lie close to the rate on both sides, so that a comparison of rounded values would
// show. Two passes of three are 66.666... %, which meets 66.666 but misses 66.6667, although both
// look the same at two decimals.
TEST(BatchRun, ThePassRateMeetsItsMinimumExactlyOrMissesIt) {
  const struct {
    int count;
    int failEvery;  // 0: none fails
    const char* minimum;
    int status;
  } cases[] = {
      {3, 0, nullptr, 0},                      // every attempt passes: 100 %
      {3, 3, nullptr, 1},                      // 66.67 % against 100 %
      {3, 3, "66.666", 0},                     // 66.6666... % is at least 66.666
      {3, 3, "66.6667", 1},                    // and below 66.6667
      {4, 4, "75", 0},                         // exactly met
      {4, 4, "75.000001", 1},                  // just missed
      {4, 4, "0", 0},         {1, 1, "0", 0},  // no pass, and no minimum
  };
  for (const auto& c : cases) {
    BatchProgram b;
    int n = 0;
    b.port.controller = testing::answeringInit([&n, &c](const std::string&) {
      ++n;
      // With a count of 3 and failEvery of 3, only attempt 3 fails; the test for zero also keeps
      // the remainder from dividing by zero.
      const bool fail = c.failEvery != 0 && n % c.failEvery == 0;
      // The failing reply is well formed and differs only in its data, so it is the comparison
      // with 7K2T that fails it.
      return std::vector<Arrival>{{0.02, fail ? ":01WHXXXX" : kGoodReply}};
    });
    std::vector<std::string> arguments = {"--count", std::to_string(c.count), "--expect", "7K2T"};
    // A null minimum leaves the option out, which puts the default of 100 % to the test.
    if (c.minimum != nullptr) arguments.insert(arguments.end(), {"--min-pass-rate", c.minimum});
    EXPECT_EQ(b.run(arguments), c.status)
        << c.count << " attempts, every " << c.failEvery << " failing, minimum "
        << (c.minimum != nullptr ? c.minimum : "default") << "\n"
        << b.out;
  }
}

// Each case breaks the link at another point and expects status 3, the exact error line and the
// number of attempts that still counted. The summary has to be complete in all of them, even when
// the run never got on-line.
TEST(BatchRun, ALinkThatFailsEndsTheRunWithExitThreeAndSaysWhichDeviceAndWhy) {
  const struct {
    const char* what;
    std::function<void(BatchProgram&)> script;
    double attempts;
    const char* outcome;
    const char* errLine;
  } cases[] = {
      {"no device",
       [](BatchProgram& b) {
         b.port.openFailure = Failure::deviceUnavailable;
         b.port.failureDevice = "/dev/ttyUSB0";
         b.port.failureReason = "No such file or directory";
       },
       0, "link-failed",
       "rs422test: link failed: Wrong Com Port (68): /dev/ttyUSB0: No such file or directory\n"},
      {"no answer", [](BatchProgram& b) { b.port.controller = testing::silent(); }, 0, "no-answer",
       "rs422test: no answer to the initialization message on COM1:9600,N,8,1,RS,LF "
       "(/dev/ttyUSB0)\n"},
      {"flooded answer",
       [](BatchProgram& b) {
         // Not wrapped in answeringInit, so the flood answers the initialization itself. The reply
         // has 3 + 600 = 603 bytes: 512 fill the queue and the other 91 are lost, as the error
         // line says.
         b.port.controller = [](const std::string&) {
           return std::vector<Arrival>{{0.02, ":01" + std::string(600, 'Z')}};
         };
       },
       0, "link-failed",
       "rs422test: link failed: Communication buffer overflow (69): 91 bytes lost, 512 waiting "
       "discarded\n"},
      {"data set ready drops",
       [](BatchProgram& b) {
         int n = 0;
         // The counter is copied into the mutable function because the script has returned by the
         // time the port calls it; a reference to n would dangle. The reference to b is fine,
         // since b outlives the run.
         b.port.controller = testing::answeringInit([&b, n](const std::string&) mutable {
           if (++n == 3) {
             // Set while command 3 is being answered, this leaves that exchange whole and counted,
             // so the run ends after 3 attempts.
             b.port.sendFailure = Failure::deviceTimeout;
             b.port.failureDevice = "/dev/ttyUSB0";
             b.port.failureReason = "data set ready went off";
           }
           return std::vector<Arrival>{{0.02, kGoodReply}};
         });
       },
       3, "link-failed",
       "rs422test: link failed: Device Timeout (24): /dev/ttyUSB0: data set ready went off after "
       "3 of 10 attempts\n"},
      {"device gone",
       [](BatchProgram& b) {
         int n = 0;
         b.port.controller = testing::answeringInit([&b, n](const std::string&) mutable {
           if (++n == 2) {
             // A failure in servicing the port hits the exchange that is waiting. Attempt 2 is
             // lost and only 1 is counted, unlike the send failure above.
             b.port.serviceFailure = Failure::deviceFault;
             b.port.failureDevice = "/dev/ttyUSB0";
             b.port.failureReason = "Input/output error";
           }
           return std::vector<Arrival>{{0.02, kGoodReply}};
         });
       },
       1, "link-failed",
       "rs422test: link failed: Device fault (25): /dev/ttyUSB0: Input/output error after 1 of "
       "10 attempts\n"},
  };
  for (const auto& c : cases) {
    BatchProgram b;
    b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
    // Runs after the default controller is set, so that a script can replace it or leave it and
    // change only the failures.
    c.script(b);
    EXPECT_EQ(b.run({"--count", "10", "--expect", "7K2T", "--json", "/dev/ttyUSB0"}), 3) << c.what;
    EXPECT_EQ(b.err, c.errLine) << c.what;
    const JsonValue s = b.summary();
    EXPECT_EQ(s["outcome"].text, c.outcome) << c.what;
    EXPECT_EQ(figure(s, "attempts"), c.attempts) << c.what;
    EXPECT_EQ(figure(s, "status"), 3) << c.what;
    EXPECT_FALSE(b.port.isOpen()) << c.what;
  }
}

TEST(BatchRun, AnIoErrorIsCountedAndReadAgainAndAnOverflowLosesOnlyTheAttemptInFlight) {
  BatchProgram b;
  int n = 0;
  b.port.controller = testing::answeringInit([&b, &n](const std::string&) {
    ++n;
    // Two reads fail while attempt 1 waits. They are counted and recorded, but the reply is still
    // read and the attempt passes.
    if (n == 1) b.port.pendingIoErrors = 2;
    if (n == 2) return std::vector<Arrival>{{0.02, std::string(600, 'Z')}};  // floods the queue
    return std::vector<Arrival>{{0.02, kGoodReply}};
  });
  ExchangeList list;
  b.recorder.add(list);
  EXPECT_EQ(b.run({"--count", "5", "--expect", "7K2T", "--json"}), 1);
  const JsonValue s = b.summary();
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(figure(s, "attempts"), 5);
  EXPECT_EQ(figure(s, "io_errors"), 2);
  EXPECT_EQ(figure(s, "overflows"), 1);
  ASSERT_EQ(list.exchanges.size(), 5U);
  EXPECT_EQ(list.exchanges[0].verdict, Verdict::pass);  // the read performed again, whole
  EXPECT_EQ(list.exchanges[1].verdict, Verdict::fail);
  // The overflow makes the attempt a failure rather than a no-reply, yet no reply is recorded,
  // since the waiting bytes were discarded.
  EXPECT_FALSE(list.exchanges[1].replied);
  EXPECT_EQ(list.exchanges[4].verdict, Verdict::pass);
  // Two I/O errors from attempt 1 and then the overflow of attempt 2, in that order; index 2 below
  // relies on it.
  ASSERT_EQ(list.failures.size(), 3U);
  EXPECT_EQ(list.failures[2].number, 69);
  // The link stays open, which is why attempts 3 to 5 can follow; the same overflow during the
  // initialization ends the run instead.
  EXPECT_FALSE(list.failures[2].linkClosed);
}

TEST(BatchRun, ASignalEndsTheRunAfterTheExchangeInFlightWithItsSummary) {
  BatchProgram b;
  int n = 0;
  int signal = 0;
  b.port.controller = testing::answeringInit([&n, &signal](const std::string&) {
    if (++n == 3) signal = 15;  // comes while the third exchange waits for its reply
    return std::vector<Arrival>{{0.02, kGoodReply}};
  });
  b.stopSignal = [&signal] { return signal; };
  // The status is 128 plus the signal number, as shells report it: 128 + 15 = 143. It takes
  // precedence although all three attempts passed.
  EXPECT_EQ(b.run({"--count", "100", "--expect", "7K2T", "--json"}), 143);
  EXPECT_EQ(b.err, "rs422test: stopped by signal 15 after 3 of 100 attempts\n");
  const JsonValue s = b.summary();
  EXPECT_EQ(s["outcome"].text, "stopped");
  EXPECT_EQ(figure(s, "signal"), 15);
  EXPECT_EQ(figure(s, "attempts"), 3);
  EXPECT_EQ(figure(s, "passes"), 3);
  // The initialization and three commands: nothing was sent after the signal.
  EXPECT_EQ(b.port.sent.size(), 4U);
}

TEST(BatchRun, TheSummaryShowsSettingsCountsErrorCodesPassRateAndResponseTimes) {
  BatchProgram b;
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    // In eight attempts, 1 and 5 get the error code, 2 and 6 get silence, and 3, 4, 7 and 8 pass.
    // That makes 50 %, just the minimum asked for. Attempt 5 is the last failed reply because the
    // silence of attempt 6 has no reply to show.
    switch (++n % 4) {
      case 1:
        return std::vector<Arrival>{{0.004, std::string("0105\x15")}};
      case 2:
        return std::vector<Arrival>{};
      default:
        return std::vector<Arrival>{{0.002, std::string("01WH7K2T\x06")}};
    }
  });
  EXPECT_EQ(b.run({"--count", "8", "--protocol", "altc", "--baud", "4800", "--expect", "7K2T",
                   "--min-pass-rate", "50", "/dev/ttyUSB3"}),
            0);
  // The text is compared whole up to the histogram, so changes of wording or spacing show here.
  // The mean comes from four replies of 2 ms and two of 4 ms: 16 / 6 = 2.667 ms.
  const std::string expectedStart =
      "rs422test batch run: completed\n"
      "Attempts:          8 of 8 in 7.5 s\n"
      "Started:           2026-12-22T10:00:00.000000+00:00\n"
      "Port:              COM1:4800,N,8,1,RS,LF on /dev/ttyUSB3\n"
      "Settings:          Alt.C., block check off, address 01, read WH\n"
      "Expected reply:    01WH7K2T<06>\n"
      "Passes:            4\n"
      "Failures:          2\n"
      "No replies:        2\n"
      "Late replies:      0\n"
      "Error replies:     2\n"
      "  code 05                   2  Invalid decimal point position\n"
      "Last failed reply: 0105<15> (attempt 5)\n"
      "Pass rate:         50.00 %, at least the minimum of 50 %\n"
      "Response times:    6 replies, monotonic clock\n"
      "  minimum          2.000 ms\n"
      "  mean             2.667 ms\n"
      "  median           2.005 ms\n"  // percentiles from the histogram, within 1 %
      "  95th percentile  3.983 ms\n"
      "  99th percentile  3.983 ms\n"
      "  maximum          4.000 ms\n"
      "\n"
      "   from (ms)       count\n";
  EXPECT_EQ(b.out.substr(0, expectedStart.size()), expectedStart) << b.out;
  // The histogram: the longest bar reaches column 80, the one of half the count half as far.
  const std::vector<std::string> rows = histogramRows(b.out);
  ASSERT_FALSE(rows.empty()) << b.out;
  // The limit, the count and the space after it take 26 columns, which leaves 54 for the longest
  // bar. A count of 2 against 4 gets half of that, 27.
  EXPECT_EQ(rows.front(), "     1.995 ms           4 " + repeated("\u2588", 54)) << b.out;
  EXPECT_EQ(rows.back(), "     3.809 ms           2 " + repeated("\u2588", 27)) << b.out;
  // The first and last rows hold the replies of 2 ms and 4 ms; the rows between them are empty but
  // still printed, so that the scale has no gaps.
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
    EXPECT_EQ(rows[i].substr(rows[i].size() - 2), " 0") << "an empty row has no bar\n" << b.out;
  }
}

TEST(BatchRun, TheHistogramFallsBackToAsciiWithoutUtf8) {
  BatchProgram b;
  b.blockGlyphs = false;
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    // Attempts 3 and 6 take 4 ms and the other four take 2 ms, which gives the same bars of 54 and
    // 27 as with block glyphs.
    return std::vector<Arrival>{{++n % 3 == 0 ? 0.004 : 0.002, kGoodReply}};
  });
  EXPECT_EQ(b.run({"--count", "6", "--expect", "7K2T"}), 0);
  const std::vector<std::string> rows = histogramRows(b.out);
  ASSERT_FALSE(rows.empty()) << b.out;
  // The first 24 columns hold the row's lower limit, so the comparison starts at the last digit of
  // the count.
  EXPECT_EQ(rows.front().substr(24), "4 " + std::string(54, '#')) << b.out;
  EXPECT_EQ(rows.back().substr(24), "2 " + std::string(27, '#')) << b.out;
  // Read as unsigned, because a plain char can be negative for bytes above 127 and would then pass
  // the comparison.
  for (unsigned char c : b.out) EXPECT_LT(c, 128) << b.out;
}

TEST(BatchRun, TheProgressLineRedrawsOverItselfOnATerminalOnly) {
  for (const bool terminal : {true, false}) {
    BatchProgram b;
    b.progress = terminal;
    b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
    EXPECT_EQ(b.run({"--count", "20", "--expect", "7K2T"}), 0);
    if (!terminal) {
      // Without a terminal nothing is drawn at all, so standard error stays empty for a run that
      // passes.
      EXPECT_EQ(b.err, "");
      continue;
    }
    // Drawn after attempts, each over the last; the last drawing blanked at the end.
    EXPECT_EQ(b.err.rfind("\r1/20  pass 1  fail 0  no reply 0  ", 0), 0U) << b.err;
    EXPECT_NE(b.err.find("\r20/20  pass 20  fail 0  no reply 0  8.3/s  0:00:00 left"),
              std::string::npos)
        << b.err;
    // The carriage return leaves the cursor at the start of the blanked line, so that what is
    // printed next begins there.
    EXPECT_EQ(b.err.back(), '\r');
    EXPECT_EQ(b.err.find('\n'), std::string::npos);
  }
}

// Attempt 2 of 4 gets an error code, so the rate is 75 % against the default of 100 %. The device
// name holds an ampersand, both angle brackets and quotes, and it appears in the report both as an
// attribute and as text.
TEST(BatchRun, TheJUnitReportFailsTheCaseBelowTheMinimumAndEscapesWhatItQuotes) {
  BatchProgram b;
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    return std::vector<Arrival>{{0.02, ++n == 2 ? std::string("?0105") : kGoodReply}};
  });
  EXPECT_EQ(b.run({"--count", "4", "--expect", "7K2T", "--junit", "report.xml", "--com1",
                   "/tmp/a&b<\"c\">"}),
            1);
  const std::string& x = b.report;
  // The comparison stops at the opening quote of the time, so the duration is not fixed by this
  // test.
  EXPECT_EQ(x.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"rs422test\" "
                    "tests=\"1\" failures=\"1\" errors=\"0\" time=\"",
                    0),
            0U)
      << x;
  EXPECT_NE(x.find("timestamp=\"2026-12-22T10:00:00+00:00\""), std::string::npos) << x;
  EXPECT_NE(x.find("<property name=\"device\" value=\"/tmp/a&amp;b&lt;&quot;c&quot;&gt;\"/>"),
            std::string::npos)
      << x;
  EXPECT_NE(x.find("<property name=\"passes\" value=\"3\"/>"), std::string::npos) << x;
  EXPECT_NE(x.find("<property name=\"error_reply_05\" value=\"1\"/>"), std::string::npos) << x;
  EXPECT_NE(x.find("<failure type=\"pass-rate\" message=\"pass rate 75.00 % below the minimum "
                   "of 100 %\"/>"),
            std::string::npos)
      << x;
  EXPECT_NE(x.find("on /tmp/a&amp;b&lt;&quot;c&quot;&gt;\n"), std::string::npos)
      << "in system-out\n"
      << x;
  EXPECT_EQ(x.find("\u2588"), std::string::npos) << "only ASCII in the report";
  // The closing tag has 13 characters and the newline makes 14; a report cut short would not end
  // this way.
  EXPECT_EQ(x.substr(x.size() - 14), "</testsuites>\n");
}

// The start as the log writes it, with the offset from UTC, in every form of the summary.
TEST(BatchRun, EverySummaryCarriesTheStartTimeWithItsOffset) {
  // The last number of a start time is its offset from UTC in seconds: 3600 gives +01:00, and -(9
  // * 3600 + 30 * 60) = -34200 gives -09:30. Six microseconds have to be padded to .000006, while
  // the JUnit form leaves the fraction out.
  const struct {
    LocalTime start;
    const char* iso;
    const char* junit;
  } cases[] = {
      {{2026, 12, 22, 18, 20, 19, 123456, 3600},
       "2026-12-22T18:20:19.123456+01:00",
       "2026-12-22T18:20:19+01:00"},
      {{2027, 1, 2, 3, 4, 5, 6, -(9 * 3600 + 30 * 60)},
       "2027-01-02T03:04:05.000006-09:30",
       "2027-01-02T03:04:05-09:30"},
  };
  for (const auto& c : cases) {
    for (const bool json : {false, true}) {
      BatchProgram b;
      b.startTime = c.start;
      b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
      std::vector<std::string> arguments{"--expect", "7K2T", "--junit", "r.xml"};
      if (json) arguments.emplace_back("--json");
      EXPECT_EQ(b.run(arguments), 0);
      if (json) {
        EXPECT_EQ(b.summary()["started"].text, c.iso);
      } else {
        EXPECT_NE(b.out.find("\nStarted:           " + std::string(c.iso) + "\n"),
                  std::string::npos)
            << b.out;
      }
      EXPECT_NE(b.report.find("timestamp=\"" + std::string(c.junit) + "\""), std::string::npos)
          << b.report;
    }
  }
}

TEST(BatchRun, TheLogHasTheRunsExchangesFailuresAndItsEnd) {
  BatchProgram b;
  testing::MemoryLog log;
  b.recorder.add(log.log);
  b.port.controller = testing::answeringInit([&b](const std::string&) {
    // Set again at each command, so each exchange is preceded by one read error in the log.
    b.port.pendingIoErrors = 1;
    return std::vector<Arrival>{{0.02, kGoodReply}};
  });
  // The read errors cost no attempt, so both pass and the status is 0.
  EXPECT_EQ(b.run({"--count", "2", "--expect", "7K2T"}), 0);
  std::vector<std::string> events;
  for (const JsonValue& record : log.records()) {
    events.push_back(record["event"].text);
    if (events.back() == "exchange") {
      EXPECT_EQ(record["test"].text, "batch");
    }
    if (events.back() == "repeat-end") {
      EXPECT_EQ(record["passes"].number, 2);
    }
  }
  EXPECT_EQ(events, (std::vector<std::string>{"on-line", "failure", "exchange", "failure",
                                              "exchange", "repeat-end"}));
}

}  // namespace
}  // namespace rs422

namespace rs422 {
namespace {

// A log whose writes fail from the `failFrom`th line on.
class FailingLog {
 public:
  // Lines count from 1, so a failFrom of 1 refuses the very first one. The writer returns the
  // trouble as text, or nothing when the line was taken. It holds a pointer to this object, so the
  // object has to stay where it was made while the log is in use.
  explicit FailingLog(int failFrom)
      : log(
            [this, failFrom](std::string_view) -> std::optional<std::string> {
              if (++lines >= failFrom) return std::string("run.jsonl: No space left on device");
              return std::nullopt;
            },
            [] { return LocalTime{}; }) {}
  // Declared before the log, so that the counter is initialized before the writer that uses it
  // exists.
  int lines = 0;
  JsonLinesLog log;
};

// Losing a record turns a status of 0 into 1, since the run can no longer be fully accounted for.
// A signal's 143 and a link failure's 3 say more and are kept, but the message about the log still
// appears.
TEST(BatchRun, ARecordThatStopsTurnsAPassIntoOneButNotASignalNorALinkFailure) {
  const struct {
    const char* what;
    int logFailsFrom;  // 0: the log is good
    bool outFails;
    std::function<void(BatchProgram&)> script;
    int status;
    const char* errPart;
  } cases[] = {
      {"the log fills", 3, false, nullptr, 1, "Exchange log stopped: run.jsonl: No space left"},
      {"standard output fails", 0, true, nullptr, 1,
       "the summary could not be written to standard output: Broken pipe"},
      // Noted before going on-line, the signal leaves the run at its on-line event.
      {"a signal stands over it", 1, false,
       [](BatchProgram& b) { b.stopSignal = [] { return 15; }; }, 143, "Exchange log stopped"},
      {"a link failure stands over it", 1, false,
       [](BatchProgram& b) { b.port.openFailure = Failure::deviceUnavailable; }, 3,
       "Exchange log stopped"},
  };
  for (const auto& c : cases) {
    BatchProgram b;
    b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
    FailingLog log(c.logFailsFrom);
    if (c.logFailsFrom > 0) b.recorder.add(log.log);
    if (c.outFails) b.outTrouble = "Broken pipe";
    // Two cases have no script, and calling an empty std::function would throw.
    if (c.script) c.script(b);
    EXPECT_EQ(b.run({"--count", "5", "--expect", "7K2T", "/dev/ttyUSB0"}), c.status) << c.what;
    EXPECT_NE(b.err.find(c.errPart), std::string::npos) << c.what << "\n" << b.err;
  }
}

TEST(BatchRun, ControlCodesInTheDeviceAndItsReasonAreShownAsQuestionMarks) {
  BatchProgram b;
  b.port.openFailure = Failure::deviceUnavailable;
  // The literal is split because a hexadecimal escape takes in all the hex digits after it, and
  // the 2 would become part of the 9B. Escape, bell and the 9B byte each become one question mark;
  // the printable characters between them stay.
  b.port.failureDevice =
      "/dev/x\x1B]0;owned\x07\x9B"
      "2J";
  b.port.failureReason = "No such file or directory";
  EXPECT_EQ(b.run({"--count", "1",
                   "/dev/x\x1B]0;owned\x07\x9B"
                   "2J"}),
            3);
  EXPECT_NE(b.out.find("rs422test batch run: link failed: Wrong Com Port (68): "
                       "/dev/x?]0;owned??2J: No such file or directory\n"),
            std::string::npos)
      << b.out;
  EXPECT_NE(b.out.find("on /dev/x?]0;owned??2J\n"), std::string::npos) << b.out;
  // Looks for the escape byte anywhere in the output, which also covers places that the two
  // searches above do not name.
  EXPECT_EQ(b.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(b.err.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace rs422

namespace rs422 {
namespace {

TEST(BatchRun, AFailureHasTheFormsWordsAndAUtf8DeviceStaysUtf8InTheJson) {
  BatchProgram b;
  b.port.openFailure = Failure::deviceUnavailable;
  b.port.failureDevice = "/dev/d\xC3\xA9";
  b.port.failureReason = "No such file or directory";
  EXPECT_EQ(b.run({"--count", "1", "--json", "/dev/d\xC3\xA9"}), 3);
  // The start is a raw string to spare its many quotes; the device needs an ordinary literal, as
  // raw strings do not turn hexadecimal escapes into bytes. The two bytes of the accented letter
  // have to come through unchanged, neither replaced nor escaped.
  EXPECT_NE(b.out.find(R"("link_failure":{"number":68,"name":"Wrong Com Port",)"
                       "\"device\":\"/dev/d\xC3\xA9\""),
            std::string::npos)
      << b.out;
  const JsonValue s = b.summary();
  // Without --expect there is no data to compare, so the expected text ends after the address and
  // the command; it is reported although the port never opened.
  EXPECT_EQ(s["expected_reply"]["text"].text, ":01WH") << "the reply that would have been sent";
}

}  // namespace
}  // namespace rs422
