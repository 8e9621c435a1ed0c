// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "batch/progress_line.hpp"
#include "batch/xml_text.hpp"
#include "link/pass_rate.hpp"
#include "link/response_histogram.hpp"
#include "platform/redrawn_line.hpp"

namespace rs422 {
namespace {

// The largest signed 64-bit value, 2^63 - 1. Multiplying a count this large by 100 for a
// percentage no longer fits in 64 bits.
constexpr std::uint64_t kBig = 9'223'372'036'854'775'807ULL;

// The text is cut, not rounded, and the comparison uses the uncut ratio: 29999 of 30000 is
// 99.99666..., shown as 99.99, yet it meets a minimum of 99.996666.
TEST(PassRate, IsCutToTwoDecimalsAndComparedWithItsMinimumExactly) {
  const struct {
    std::uint64_t passes;
    std::uint64_t attempts;
    const char* text;
    const char* minimum;
    bool meets;
  } cases[] = {
      {3, 3, "100.00", "100", true},
      {29999, 30000, "99.99", "100", false},
      {29999, 30000, "99.99", "99.996666", true},   // 99.9966666...
      {29999, 30000, "99.99", "99.996667", false},  // shown cut, compared exact
      {199999, 200000, "99.99", "99.9995", true},   // 99.9995 exactly
      {1, 3, "33.33", "33.333333", true},
      {2, 3, "66.66", "66.666667", false},
      {0, 5, "0.00", "0", true},
      {kBig - 1, kBig, "99.99", "99.999999", true},  // no overflow of 64 bits
      {kBig / 2, kBig, "49.99", "50", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passRateText(c.passes, c.attempts), c.text) << c.passes << "/" << c.attempts;
    const std::optional<PassRateMinimum> minimum = parsePassRate(c.minimum);
    // ASSERT leaves the test here, since the next line dereferences the minimum.
    ASSERT_TRUE(minimum) << c.minimum;
    EXPECT_EQ(meetsMinimum(c.passes, c.attempts, *minimum), c.meets)
        << c.passes << "/" << c.attempts << " against " << c.minimum;
  }
  // Zero of no attempts fails even a minimum of 0, while 0 of 5 in the table meets it.
  EXPECT_FALSE(meetsMinimum(0, 0, *parsePassRate("0"))) << "no attempt passes nothing";
  // Refused are values above 100, signs, a point without digits on both sides, exponents,
  // hexadecimal, a decimal comma and trailing text.
  for (const char* refused :
       {"", "100.0000001", "101", "1000", "-1", "1.", ".5", "5e1", "50 %", "0x10", "1,5"}) {
    EXPECT_FALSE(parsePassRate(refused)) << refused;
  }
}

// Columns on a terminal: one a code point.
std::size_t columnsOf(const std::string& line) {
  std::size_t columns = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the three bytes of a
  // full block make one column.
  for (unsigned char c : line) columns += (c & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

TEST(ResponseHistogram, RowsCoverEverySampleFromShortestToLongestAndFitEightyColumns) {
  // The fixed seed repeats the same random sequence on each run; the lambdas share the generator
  // by reference, so each distribution goes on where the one before stopped.
  std::mt19937 random(7);
  const struct {
    const char* what;
    std::function<std::int64_t()> sample;
  } distributions[] = {
      {"flat",
       [&] { return std::uniform_int_distribution<std::int64_t>(50'000, 150'000)(random); }},
      {"bimodal",
       [&] {
         return std::bernoulli_distribution(0.9)(random)
                    ? std::uniform_int_distribution<std::int64_t>(1'900, 2'100)(random)
                    : std::uniform_int_distribution<std::int64_t>(1'800'000, 1'950'000)(random);
       }},
      {"one value", [] { return std::int64_t{2'000}; }},
      {"below 128 us", [&] { return std::uniform_int_distribution<std::int64_t>(3, 40)(random); }},
  };
  for (const auto& d : distributions) {
    ResponseStatistics statistics;
    for (int i = 0; i < 10'000; ++i) statistics.add(d.sample());
    const std::vector<HistogramRow> rows = histogramRows(statistics);
    // Guards front() and back() below, which need at least one row.
    ASSERT_FALSE(rows.empty()) << d.what;
    EXPECT_LE(rows.size(), kHistogramRows) << d.what;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      total += rows[i].count;
      if (i > 0) {
        // Rows must join without a gap or overlap, each starting where the one before ends;
        // together with the total this shows that no sample is lost or counted twice.
        EXPECT_EQ(rows[i].fromMicroseconds, rows[i - 1].toMicroseconds) << d.what;
      }
    }
    EXPECT_EQ(total, 10'000U) << d.what;
    EXPECT_LE(rows.front().fromMicroseconds, static_cast<double>(statistics.minimum())) << d.what;
    // Strictly greater, because a row's upper bound does not belong to it: a longest time equal to
    // the bound would lie outside the last row.
    EXPECT_GT(rows.back().toMicroseconds, static_cast<double>(statistics.maximum())) << d.what;
    for (const bool blocks : {true, false}) {
      std::size_t widest = 0;
      for (const std::string& line : histogramLines(rows, blocks)) {
        EXPECT_LE(columnsOf(line), 80U) << d.what << "\n" << line;
        widest = std::max(widest, columnsOf(line));
      }
      // The limit of 80 alone would also accept bars that are too short, so the widest line must
      // reach it exactly.
      EXPECT_EQ(widest, 80U) << d.what << ": the longest bar ends at column 80";
    }
  }
  EXPECT_TRUE(histogramRows(ResponseStatistics{}).empty());
}

TEST(ResponseHistogram, BarsAreScaledToTheLongestWithAMarkForEveryCountAboveZero) {
  // Each row is its lower bound, its upper bound and its count; the count of 1000 is the longest
  // bar and sets the scale.
  const std::vector<HistogramRow> rows = {
      {1000, 1100, 1000}, {1100, 1200, 500}, {1200, 1300, 1}, {1300, 1400, 0}, {1400, 1500, 3}};
  const std::vector<std::string> blocks = histogramLines(rows, true);
  const std::vector<std::string> ascii = histogramLines(rows, false);
  // Five rows give six lines because one line comes before them, so row i is found at index i + 1.
  ASSERT_EQ(blocks.size(), 6U);
  ASSERT_EQ(ascii.size(), 6U);
  std::string full;
  // The label and count take 26 columns, which leaves 54 of the 80 for the longest bar.
  for (int i = 0; i < 54; ++i) full += "\u2588";
  EXPECT_EQ(blocks[1], "     1.000 ms        1000 " + full);
  EXPECT_EQ(ascii[1], "     1.000 ms        1000 " + std::string(54, '#'));
  // Half of the largest count gets half of the bar: 500 / 1000 * 54 = 27.
  EXPECT_EQ(ascii[2], "     1.100 ms         500 " + std::string(27, '#'));
  // 1 of 1000 over 54 columns is 0.432 eighths, which would round to nothing and is raised to one.
  EXPECT_EQ(blocks[3], "     1.200 ms           1 \u258F") << "one eighth at the least";
  EXPECT_EQ(ascii[3], "     1.200 ms           1 +") << "half a column at the least";
  // A count of zero gets no mark, and the line ends without a trailing space.
  EXPECT_EQ(ascii[4], "     1.300 ms           0");
  // 3 of 1000 over 54 columns: 1.296 eighths round to one, 0.324 halves up to one.
  EXPECT_EQ(blocks[5], "     1.400 ms           3 \u258F");
}

// Text keeps tabs and line ends as they are, but an attribute needs character references, because
// an XML parser turns literal ones there into spaces. Other bytes outside printable ASCII become
// hex in escaped angle brackets, one by one, even where two of them form a UTF-8 character. Those
// strings are built with explicit lengths, as a NUL would otherwise end the literal.
TEST(XmlText, EscapesMarkupAndWritesWhatXmlCannotHoldAsHex) {
  const struct {
    std::string bytes;
    const char* text;
    const char* attribute;
  } cases[] = {
      {"plain /dev/ttyUSB0", "plain /dev/ttyUSB0", "plain /dev/ttyUSB0"},
      {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;",
       "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
      {"one\ntwo\tthree\r", "one\ntwo\tthree\r", "one&#10;two&#9;three&#13;"},
      {std::string("01WH\x06\x15", 6), "01WH&lt;06&gt;&lt;15&gt;", "01WH&lt;06&gt;&lt;15&gt;"},
      {std::string("\0\x7F\xC3\xA9", 4), "&lt;00&gt;&lt;7F&gt;&lt;C3&gt;&lt;A9&gt;",
       "&lt;00&gt;&lt;7F&gt;&lt;C3&gt;&lt;A9&gt;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xmlText(c.bytes), c.text);
    EXPECT_EQ(xmlAttribute(c.bytes), c.attribute);
  }
}

TEST(ProgressLine, IsDrawnAfterAttemptsAtMostTenTimesASecondAndOverItself) {
  ProgressLine progress(1000);
  ExchangeTally tally;
  // Adds one exchange to the tally, but sets `seconds` outright: it is the running total, not the
  // length of this attempt.
  const auto attempt = [&tally](Verdict verdict, double seconds) {
    ExchangeEvent event;
    event.verdict = verdict;
    tally.count(event);
    tally.seconds = seconds;
  };
  attempt(Verdict::pass, 0.25);
  const std::optional<std::string> first = progress.after(tally, 100.0);
  ASSERT_TRUE(first);
  // One attempt in 0.25 s is 4.0 a second; the 999 still to come take 249.75 s, shown as 0:04:10.
  EXPECT_EQ(*first, "\r1/1000  pass 1  fail 0  no reply 0  4.0/s  0:04:10 left");
  attempt(Verdict::fail, 0.30);
  EXPECT_FALSE(progress.after(tally, 100.05)) << "0.05 s after the last drawing";
  attempt(Verdict::noReply, 0.35);
  EXPECT_FALSE(progress.after(tally, 100.0999));
  // Brings the tally to 100 attempts in 10 s, so the rate is 10.0 and the remaining 900 take 90 s.
  // The two drawings refused above are made up for here, since the counts live in the tally.
  for (int i = 0; i < 97; ++i) attempt(Verdict::pass, 10.0);
  const std::optional<std::string> later = progress.after(tally, 100.1);
  ASSERT_TRUE(later);
  EXPECT_EQ(*later, "\r100/1000  pass 98  fail 1  no reply 1  10.0/s  0:01:30 left");
  // One less than the size, because the leading carriage return takes no column.
  EXPECT_EQ(progress.erase(), "\r" + std::string(later->size() - 1, ' ') + "\r");

  // A shorter line blanks what the longer one before it left.
  ProgressLine shrinking(5);
  ExchangeTally none;
  // Without an attempt there is no rate to divide by, so the time left is shown as dashes.
  EXPECT_EQ(*shrinking.after(none, 0.0), "\r0/5  pass 0  fail 0  no reply 0  0.0/s  --:--:-- left");
  none.seconds = 1.0;
  // A default event counts as no reply, as the line below shows.
  for (int i = 0; i < 5; ++i) none.count(ExchangeEvent{});
  const std::string done = *shrinking.after(none, 1.0);
  // "0:00:00" is one character shorter than "--:--:--", hence the single blank at the end.
  EXPECT_EQ(done, "\r5/5  pass 0  fail 0  no reply 5  5.0/s  0:00:00 left ");
}

// On a terminal of 40 columns the line keeps to 39, its blanks and its erasure too; a width
// that is not known (0) cuts nothing. A narrower terminal after a resize blanks only what
// it can show.
TEST(ProgressLine, IsCutToTheTerminalsWidthLessItsLastColumn) {
  ProgressLine progress(1000);
  ExchangeTally tally;
  tally.seconds = 0.25;
  tally.count(ExchangeEvent{});
  const std::string whole = *progress.after(tally, 100.0, 0);
  EXPECT_EQ(whole, "\r1/1000  pass 0  fail 0  no reply 1  4.0/s  0:04:10 left");
  // The 40 characters are the carriage return and 39 columns.
  EXPECT_EQ(*progress.after(tally, 101.0, 40), whole.substr(0, 40));
  EXPECT_EQ(*progress.after(tally, 102.0, 20), whole.substr(0, 20));
  // The erasure goes by the widest line drawn so far, not by the last one, which was cut to 19
  // columns. It does not forget that width either, so the later calls still blank as much as their
  // own terminal width allows.
  EXPECT_EQ(progress.erase(40), "\r" + std::string(39, ' ') + "\r");
  EXPECT_EQ(progress.erase(20), "\r" + std::string(19, ' ') + "\r");
  EXPECT_EQ(progress.erase(0), "\r" + std::string(whole.size() - 1, ' ') + "\r");

  RedrawnLine line;
  EXPECT_EQ(line.draw("0123456789", 8), "\r0123456");
  EXPECT_EQ(line.draw("01", 8), "\r01     ");  // blanks to the 7 columns drawn
  // The 7 columns drawn first are still remembered after a shorter line, even when the width is
  // unknown.
  EXPECT_EQ(line.draw("01", 0), "\r01     ");
  EXPECT_EQ(RedrawnLine().erase(40), "");  // nothing drawn, nothing blanked
}

}  // namespace
}  // namespace rs422
