// SPDX-License-Identifier: MIT
// The report's page: what comes from a log is escaped, the page loads nothing and carries
// dygraphs' whole notice, and the histogram counts every reply of every run.
#include "report/report_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_builder.hpp"

namespace rs422 {
namespace {

// Builds runs with ReportBuilder, turns them into the page's text or the histogram's series, and
// checks the result. The first test puts markup into the texts of a run, then looks for raw pieces
// that must be absent and for escaped ones that must be present; counting the script tags shows
// whether one has slipped in. The second test compares the histogram, whose rows all runs share,
// with each run's own number of replies.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<RunFigures> hostileRuns() {
  // Each piece needs its own treatment: tags, an attribute in single quotes, an entity that looks
  // escaped already, and a control character. The entity must come out as &amp;amp; and the ESC
  // byte as its hex value in escaped angle brackets.
  const std::string hostile = "</script><script>alert(1)</script><b onclick='x'>&amp;\x1B[2J";
  ReportBuilder b;
  const LocalTime t{2026, 12, 22, 18, 0, 0, 0, 3600};
  b.sessionStarted(t, hostile + ".jsonl", hostile, hostile);
  b.linkChanged(t, true, true, hostile, hostile);
  for (int i = 0; i < 20; ++i) {
    ExchangeEvent e;
    e.test = TestKind::batch;
    e.attempt = i + 1;
    e.sent = hostile;
    e.replied = true;
    e.received = hostile;
    e.responseSeconds = 0.002 + i * 1e-4;
    e.verdict = i % 2 == 0 ? Verdict::error : Verdict::pass;
    // Half of the exchanges are error replies, so the error code and its words reach the page too.
    // The code holds a '<' of its own, checked below inside its code element.
    if (i % 2 == 0) {
      e.errorCode = "<s";
      e.errorWords = hostile;
    }
    b.exchanged(t, e);
  }
  b.repeatEnded(t);
  return b.finish();
}

TEST(ReportPage, TextFromALogIsEscapedAndThePageHasOnlyItsOwnScripts) {
  const std::vector<RunFigures> runs = hostileRuns();
  ASSERT_EQ(runs.size(), 1U);
  // The warning comes from the caller and not from a run, and has to be escaped all the same.
  const std::string page =
      reportPage(runs, {{runs[0].source}, {"a warning with <i>"}, "rs422report 1.0.0"});
  EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
  EXPECT_EQ(page.find("<b onclick"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(page.find('\x1B'), std::string::npos);
  EXPECT_NE(
      page.find("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;b onclick=&#39;x&#39;&gt;"
                "&amp;amp;&lt;1B&gt;[2J"),
      std::string::npos);
  EXPECT_NE(page.find("<code>&lt;s</code>"), std::string::npos);
  // dygraphs, the plots' data and the page's own script; nothing loaded from elsewhere.
  EXPECT_EQ(occurrences(page, "<script"), 3U);
  EXPECT_EQ(occurrences(page, "</script>"), 3U);
  EXPECT_EQ(page.find(" src="), std::string::npos);
  EXPECT_EQ(page.find("sourceMappingURL"), std::string::npos);
  // This content policy makes the browser itself refuse whatever the page does not expressly
  // allow, in addition to the absence of a src attribute.
  EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
  // The whole notice: dygraphs' and the bundled module loader's.
  EXPECT_NE(page.find("Dan Vanderkam"), std::string::npos);
  EXPECT_NE(page.find("The automatically added browser-pack shim is:"), std::string::npos);
  EXPECT_NE(page.find("James Halliday &lt;mail@substack.net&gt;"), std::string::npos);
  EXPECT_NE(page.find("THE SOFTWARE IS PROVIDED &quot;AS IS&quot;"), std::string::npos);
}

TEST(ReportPage, TheHistogramCountsEveryReplyOfEveryRunOnSharedRows) {
  ReportBuilder b;
  const LocalTime t{2026, 12, 22, 18, 0, 0, 0, 0};
  b.sessionStarted(t, "a.jsonl", "1.0.0", "");
  const std::int64_t fast[] = {900, 1000, 1100, 1200, 50'000};
  const std::int64_t slow[] = {1'000'000, 2'000'000, 1500, 7};
  // The pair turns each array into a pointer, which loses its length, so the number of times
  // travels along with it.
  for (const auto& [times, count] : {std::pair{fast, 5}, std::pair{slow, 4}}) {
    for (int i = 0; i < count; ++i) {
      ExchangeEvent e;
      e.test = TestKind::batch;
      e.attempt = i + 1;
      e.replied = true;
      e.responseSeconds = static_cast<double>(times[i]) / 1e6;
      e.verdict = Verdict::pass;
      b.exchanged(t, e);
    }
    // An exchange without a reply counts as an attempt but has no response time, so it must not
    // appear in the sums over the histogram below.
    ExchangeEvent none;
    none.test = TestKind::batch;
    none.attempt = count + 1;
    b.exchanged(t, none);
    // Ending the run here makes the next round of the loop begin a second one.
    b.repeatEnded(t);
  }
  const std::vector<RunFigures> runs = b.finish();
  ASSERT_EQ(runs.size(), 2U);
  const HistogramSeries series = histogramSeries(runs);
  ASSERT_LE(series.fromMicroseconds.size(), kHistogramBars);
  ASSERT_EQ(series.counts.size(), 2U);
  // The first row must reach down to the 7 microsecond reply. The last begins above 1 second, so
  // the reply of exactly 1 second falls in an earlier row and the one of 2 seconds stands alone
  // there.
  EXPECT_LE(series.fromMicroseconds.front(), 7.0);
  EXPECT_GT(series.fromMicroseconds.back(), 1'000'000.0);
  for (std::size_t r = 0; r < 2; ++r) {
    std::uint64_t sum = 0;
    for (std::uint64_t n : series.counts[r]) sum += n;
    EXPECT_EQ(sum, runs[r].tally.responses.count());
  }
  EXPECT_EQ(series.counts[1].front(), 1U);  // the 7 us reply
  EXPECT_EQ(series.counts[1].back(), 1U);   // the 2 s reply
}

}  // namespace
}  // namespace rs422
