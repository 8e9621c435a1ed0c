// SPDX-License-Identifier: MIT
// The report's runs and their fixed-size figures: the time buckets, where runs begin and
// end, and the same figures from a log as from the run that wrote it.
#include "report/report_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/json_lines_log.hpp"
#include "report/log_events.hpp"
#include "report/report_recorder.hpp"
#include "report/time_buckets.hpp"

namespace rs422 {
namespace {

// Feeds made-up events to TimeBuckets and ReportBuilder and compares the figures that come out.
// The helper here makes an exchange whose reply, response time and error fields agree with its
// verdict; without a reply the time argument goes unused. The tests pass such events on in order
// of time, and finish then gives the runs. The last test sends one stream of events down two
// paths, directly through ReportRecorder and as lines through JsonLinesLog and LogEvents, and
// demands equal figures, so both paths must see the same events at the same clock readings.
ExchangeEvent exchange(TestKind test, std::int64_t attempt, Verdict verdict,
                       std::int64_t micros = 2000) {
  ExchangeEvent e;
  e.test = test;
  e.attempt = attempt;
  e.sent = "^BRWH1^Cb";
  e.verdict = verdict;
  if (verdict != Verdict::noReply) {
    e.replied = true;
    e.received = verdict == Verdict::pass ? ":01WH7K2T" : "?0115";
    e.responseSeconds = static_cast<double>(micros) / 1e6;
  }
  if (verdict == Verdict::error) {
    e.errorCode = "15";
    e.errorWords = "Block check, does not \"match\"";
  }
  return e;
}

TEST(TimeBuckets, ARunEndsWithCeilNOverKBucketsOfEveryExchange) {
  struct Case {
    std::int64_t exchanges;
    std::size_t buckets;
    std::uint64_t perBucket;
  };
  // K, the exchanges in a bucket, doubles when they no longer fit in 512 buckets. 513 exchanges
  // need K = 2 and fill ceil(513 / 2) = 257 buckets; 100,000 need K = 256 and fill 391. Without an
  // exchange there is no bucket and K stays 1.
  const Case cases[] = {{1, 1, 1},      {511, 511, 1},  {512, 512, 1},       {513, 257, 2},
                        {1024, 512, 2}, {1025, 257, 4}, {100'000, 391, 256}, {0, 0, 1}};
  for (const Case& c : cases) {
    TimeBuckets buckets;
    std::int64_t passes = 0;
    for (std::int64_t i = 0; i < c.exchanges; ++i) {
      // Every third exchange, the first included, has no reply, so with K = 1 some buckets hold no
      // response time and the checks of their times below are skipped. The replies take 1000 to
      // 1006 microseconds, the bounds used there.
      const bool pass = i % 3 != 0;
      passes += pass ? 1 : 0;
      buckets.add(
          static_cast<double>(i) * 100.0,
          exchange(TestKind::batch, i + 1, pass ? Verdict::pass : Verdict::noReply, 1000 + i % 7));
    }
    EXPECT_EQ(buckets.size(), c.buckets) << c.exchanges;
    EXPECT_EQ(buckets.perBucket(), c.perBucket) << c.exchanges;
    std::uint64_t attempts = 0;
    std::uint64_t passed = 0;
    double lastFirst = -1.0;
    for (const BucketFigures& b : buckets.figures()) {
      attempts += b.attempts;
      passed += b.passes;
      EXPECT_GT(b.firstMs, lastFirst);
      // The sum already includes this bucket, so taking its own attempts off gives the index of
      // its first exchange. With K = 2 the second bucket begins at exchange 2, which is 200 ms. An
      // exchange dropped or put in the wrong bucket breaks this.
      EXPECT_EQ(b.firstMs, static_cast<double>(attempts - b.attempts) * 100.0);
      lastFirst = b.firstMs;
      if (b.replies > 0) {
        EXPECT_LE(b.minimumUs, b.medianUs);
        EXPECT_LE(b.medianUs, b.maximumUs);
        EXPECT_GE(b.minimumUs, 1000);
        EXPECT_LE(b.maximumUs, 1006);
      }
    }
    EXPECT_EQ(attempts, static_cast<std::uint64_t>(c.exchanges));
    EXPECT_EQ(passed, static_cast<std::uint64_t>(passes));
  }
}

// Only the second and the microsecond vary, so the distance between two events can be read from
// their arguments: at(8) to at(12) is 4000 ms.
LocalTime at(int second, int microsecond = 0) {
  return LocalTime{2026, 12, 22, 18, 0, second, microsecond, 3600};
}

TEST(ReportBuilder, ASessionsRunsInTheOrderTheyBeganWithTheSingleTestsAsOneRun) {
  ReportBuilder b;
  b.sessionStarted(at(0), "form.jsonl", "1.0.0", "ASCII, block check off, address 01, read WH");
  b.linkChanged(at(1), true, true, "COM2:9600,N,8,1,RS,LF", "/dev/ttyUSB0");
  // The single exchanges at 2, 6 and 9 seconds become one run although repeat runs come between
  // them. It began first, so it stands first in the result.
  b.exchanged(at(2), exchange(TestKind::single, 1, Verdict::pass));
  b.exchanged(at(3), exchange(TestKind::repeat, 1, Verdict::pass));
  // This failure is counted in the repeat run under way, which goes on to its second exchange.
  // Failure 24 at 8 seconds ends its run instead, and the link counts as out until it is on-line
  // again at 12.
  b.failureHandled(at(4), FailureEvent{57, "Device I/O error", "", "", false});
  b.exchanged(at(4), exchange(TestKind::repeat, 2, Verdict::error));
  b.repeatEnded(at(5));
  b.exchanged(at(6), exchange(TestKind::single, 1, Verdict::noReply));
  // At 1.5 seconds this is the one slow reply of the session; the run counts it as late although
  // its verdict is a pass.
  b.exchanged(at(7), exchange(TestKind::repeat, 1, Verdict::pass, 1'500'000));
  b.failureHandled(at(8), FailureEvent{24, "Device Timeout", "/dev/ttyUSB0", "", true});
  b.exchanged(at(9), exchange(TestKind::single, 1, Verdict::fail));
  b.linkChanged(at(12), true, true, "COM2:9600,N,8,1,RS,LF", "/dev/ttyUSB0");
  // The end of the session closes the single run and gives it its ending. The second session below
  // gets no such call, so its batch run ends with the words for a log that stops early.
  b.sessionEnded(at(13), 0, std::nullopt);
  b.sessionStarted(at(20), "form.jsonl", "1.0.0", "Alt.C., block check on, address 02, read IS");
  b.exchanged(at(21), exchange(TestKind::batch, 1, Verdict::pass));
  b.exchanged(at(22), exchange(TestKind::batch, 2, Verdict::fail));  // lost to an overflow
  // A fail without a reply is what the tally counts as an overflow. Of the three batch attempts
  // two are therefore failures, one of them an overflow, and two have response times.
  b.exchanged(at(22), [] {
    ExchangeEvent lost = exchange(TestKind::batch, 3, Verdict::fail);
    lost.replied = false;
    return lost;
  }());
  const std::vector<RunFigures> runs = b.finish();

  ASSERT_EQ(runs.size(), 4U);
  EXPECT_EQ(runs[0].kind, RunKind::single);
  EXPECT_EQ(runs[0].tally.attempts, 3U);
  EXPECT_EQ(runs[0].tally.noReplies, 1U);
  EXPECT_EQ(runs[0].tally.failures, 1U);
  EXPECT_EQ(runs[0].ending, "the program ended with status 0");
  // The single run is still open from 8 to 12 seconds, so the outage that cut the repeat run is
  // counted here as well.
  EXPECT_EQ(runs[0].linkOutages, 1U);
  ASSERT_EQ(runs[0].outages.size(), 1U);  // from the timeout to going on-line again
  EXPECT_EQ(runs[0].outages[0].toMs - runs[0].outages[0].fromMs, 4000.0);
  EXPECT_EQ(runs[0].port, "COM2:9600,N,8,1,RS,LF");
  EXPECT_EQ(runs[0].device, "/dev/ttyUSB0");

  EXPECT_EQ(runs[1].kind, RunKind::repeat);
  EXPECT_EQ(runs[1].tally.attempts, 2U);
  EXPECT_EQ(runs[1].tally.ioErrors, 1U);
  EXPECT_EQ(runs[1].tally.errorReplies.at("15"), 1U);
  EXPECT_EQ(runs[1].errorWords.at("15"), "Block check, does not \"match\"");
  EXPECT_EQ(runs[1].ending, "ran to its end");
  EXPECT_EQ(runs[1].end.second, 5);

  EXPECT_EQ(runs[2].kind, RunKind::repeat);
  EXPECT_EQ(runs[2].late, 1U);
  EXPECT_EQ(runs[2].ending, "cut by failure 24: Device Timeout");
  EXPECT_EQ(runs[2].linkOutages, 1U);

  EXPECT_EQ(runs[3].kind, RunKind::batch);
  EXPECT_EQ(runs[3].session, 2);
  EXPECT_EQ(runs[3].settings, "Alt.C., block check on, address 02, read IS");
  EXPECT_EQ(runs[3].tally.attempts, 3U);
  EXPECT_EQ(runs[3].tally.failures, 2U);
  EXPECT_EQ(runs[3].tally.overflows, 1U);
  EXPECT_EQ(runs[3].tally.responses.count(), 2U);
  EXPECT_EQ(runs[3].ending, "the log ends without the program's end");
}

// A clock that steps 37.5 ms a reading, from a fixed start; two of them read alike.
LocalTimeSource steppingClock() {
  // The count of readings lives in the lambda, so two clocks stay alike only while both are read
  // equally often. Reading 27 gives 1,012,500 microseconds, which is second 1 and microsecond
  // 12,500. The product must stay within an int, which holds up to n = 57,266.
  return [n = 0]() mutable {
    const int micros = 37'500 * n++;
    const int seconds = micros / 1'000'000;
    return LocalTime{2026, 12, 22, 18, seconds / 60, seconds % 60, micros % 1'000'000, -7200};
  };
}

TEST(ReportBuilder, TheFiguresFromTheLogAreTheFiguresOfTheRunThatWroteIt) {
  std::vector<std::string> lines;
  JsonLinesLog log(
      [&](std::string_view line) {
        // The line is only a view, so it is copied here. An empty optional tells the log that the
        // write succeeded.
        lines.emplace_back(line);
        return std::optional<std::string>();
      },
      steppingClock());
  ReportBuilder live;
  ReportRecorder recorder(live, steppingClock(), "run.jsonl");
  SessionState settings;
  resetSession(settings);
  const std::array<std::string, 4> devices = {"/dev/ttyUSB0", "b", "c", "d"};
  // From here on the log and the recorder get the same calls in the same order. An event given to
  // only one of them could move its clock on alone and shift its later times.
  log.started("1.0.0", settings, devices);
  recorder.started("1.0.0", settings, devices);
  std::vector<EventRecorder*> both = {&log, &recorder};
  LinkEvent online{true, "COM1:9600,N,8,1,RS,LF", "^D^B01^E^Cb", true, ":01", 0.0018};
  for (EventRecorder* r : both) r->linkChanged(online);
  for (std::int64_t i = 0; i < 3000; ++i) {
    // The order of the conditions decides where divisors meet: 0 is divisible by all three and
    // 1271 by both 41 and 31, and both become exchanges without a reply.
    const Verdict verdict = i % 41 == 0   ? Verdict::noReply
                            : i % 53 == 0 ? Verdict::error
                            : i % 31 == 0 ? Verdict::fail
                                          : Verdict::pass;
    // Response times that are not whole microseconds, as the monotonic clock gives them.
    ExchangeEvent e = exchange(TestKind::batch, i + 1, verdict, 0);
    // The times run from 1234.5678 to 2482.5678 microseconds in steps of 13, so both paths must
    // turn each fraction into the same figure for the mean, median and percentile to be equal.
    if (e.replied) e.responseSeconds = 0.0012345678 + static_cast<double>(i % 97) * 1.3e-5;
    // 1234 is divisible by none of 41, 53 and 31, so it would have been a pass. It becomes the
    // single overflow expected below.
    if (i == 1234) {
      e.replied = false;  // lost to an overflow
      e.verdict = Verdict::fail;
    }
    for (EventRecorder* r : both) r->exchanged(e);
    // True for 0, 500 and so on up to 2500: six failures, the number of I/O errors expected below.
    if (i % 500 == 0) {
      for (EventRecorder* r : both)
        r->failureHandled(FailureEvent{57, "Device I/O error", "", "", false});
    }
  }
  for (EventRecorder* r : both) r->repeatEnded(RepeatEndEvent{});
  log.ended(1, std::nullopt);
  recorder.ended(1, std::nullopt);

  ReportBuilder fromLog;
  LogEvents events(fromLog, "run.jsonl");
  // A line that is taken gives nothing back, so a false value is the success here.
  for (const std::string& line : lines) ASSERT_FALSE(events.line(line)) << line;
  const std::vector<RunFigures> a = live.finish();
  const std::vector<RunFigures> b = fromLog.finish();
  ASSERT_EQ(a.size(), 1U);
  ASSERT_EQ(b.size(), 1U);
  const RunFigures& x = a[0];
  const RunFigures& y = b[0];
  // The live figures are also compared with fixed numbers, since two builders that had both
  // counted nothing would agree with each other.
  EXPECT_EQ(x.tally.attempts, 3000U);
  EXPECT_EQ(x.tally.attempts, y.tally.attempts);
  EXPECT_EQ(x.tally.passes, y.tally.passes);
  EXPECT_EQ(x.tally.failures, y.tally.failures);
  EXPECT_EQ(x.tally.noReplies, y.tally.noReplies);
  EXPECT_EQ(x.tally.overflows, 1U);
  EXPECT_EQ(x.tally.overflows, y.tally.overflows);
  EXPECT_EQ(x.tally.ioErrors, 6U);
  EXPECT_EQ(x.tally.ioErrors, y.tally.ioErrors);
  EXPECT_EQ(x.tally.errorReplies, y.tally.errorReplies);
  const ResponseSummary sx = x.tally.responses.summary();
  const ResponseSummary sy = y.tally.responses.summary();
  EXPECT_EQ(sx.count, sy.count);
  EXPECT_EQ(sx.minimum, sy.minimum);
  EXPECT_EQ(sx.mean, sy.mean);
  EXPECT_EQ(sx.median, sy.median);
  EXPECT_EQ(sx.percentile99, sy.percentile99);
  EXPECT_EQ(sx.maximum, sy.maximum);
  EXPECT_EQ(x.device, "/dev/ttyUSB0");
  EXPECT_EQ(x.device, y.device);
  EXPECT_EQ(x.port, y.port);
  EXPECT_EQ(x.settings, y.settings);
  EXPECT_EQ(x.sent, y.sent);
  EXPECT_EQ(x.ending, y.ending);
  EXPECT_EQ(x.start.utcOffsetSeconds, -7200);
  EXPECT_EQ(localMilliseconds(x.start), localMilliseconds(y.start));
  EXPECT_EQ(localMilliseconds(x.end), localMilliseconds(y.end));
  // The assertion keeps the index into the second list in range in the loop below. Buckets of 4
  // would hold only 2048 exchanges, so 3000 need buckets of 8.
  ASSERT_EQ(x.buckets.size(), y.buckets.size());
  EXPECT_EQ(x.buckets.size(), 375U);  // 3000 exchanges in buckets of 8
  for (std::size_t i = 0; i < x.buckets.size(); ++i) {
    const BucketFigures& p = x.buckets[i];
    const BucketFigures& q = y.buckets[i];
    EXPECT_EQ(p.firstMs, q.firstMs) << i;
    EXPECT_EQ(p.attempts, q.attempts) << i;
    EXPECT_EQ(p.passes, q.passes) << i;
    EXPECT_EQ(p.failures, q.failures) << i;
    EXPECT_EQ(p.noReplies, q.noReplies) << i;
    EXPECT_EQ(p.errorReplies, q.errorReplies) << i;
    EXPECT_EQ(p.minimumUs, q.minimumUs) << i;
    EXPECT_EQ(p.medianUs, q.medianUs) << i;
    EXPECT_EQ(p.maximumUs, q.maximumUs) << i;
  }
}

}  // namespace
}  // namespace rs422
