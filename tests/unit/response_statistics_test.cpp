// SPDX-License-Identifier: MIT
#include "session/response_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace rs422 {
namespace {

// The nearest-rank percentile of the samples themselves.
std::int64_t exactPercentile(std::vector<std::int64_t> sorted, double percent) {
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank is the percentage of the sample count rounded up, counted from 1. For 95 percent
  // of 100003 samples that is 95002.85, so rank 95003 and index 95002. The floor of 1 keeps a
  // percentage of 0 from indexing before the start; the samples must not be empty.
  const auto rank = static_cast<std::size_t>(
      std::max(1.0, std::ceil(percent / 100.0 * static_cast<double>(sorted.size()))));
  return sorted[rank - 1];
}

// A named source of response times in microseconds. The generator is passed by reference so that
// each draw moves it on.
struct Distribution {
  const char* name;
  std::function<std::int64_t(std::mt19937_64&)> draw;
};

TEST(ResponseStatistics, AgreeWithTheExactFiguresOverFlatBimodalAndLongTailedTimes) {
  const Distribution distributions[] = {
      {"flat 50 to 150 ms",
       [](std::mt19937_64& g) {
         return std::uniform_int_distribution<std::int64_t>(50000, 150000)(g);
       }},
      {"bimodal: 2 ms replies and late ones near 1.9 s",
       [](std::mt19937_64& g) {
         std::normal_distribution<double> fast(2300.0, 150.0);
         std::normal_distribution<double> late(1900000.0, 40000.0);
         // About one reply in five is late, so the median falls among the fast replies while the
         // 95th and 99th percentiles fall among the late ones.
         return std::llround(std::bernoulli_distribution(0.2)(g) ? late(g) : fast(g));
       }},
      {"long-tailed: log-normal around 10 ms",
       [](std::mt19937_64& g) {
         // The first parameter is the mean of the logarithm, which makes 10000 us the median, not
         // the mean.
         return std::llround(std::lognormal_distribution<double>(std::log(10000.0), 1.2)(g));
       }},
      {"below the exact limit: 0 to 127 us",
       [](std::mt19937_64& g) { return std::uniform_int_distribution<std::int64_t>(0, 127)(g); }},
  };
  for (const Distribution& d : distributions) {
    SCOPED_TRACE(d.name);
    // A fixed seed, restarted for each distribution, keeps one distribution's samples independent
    // of the others.
    std::mt19937_64 generator(7);
    std::vector<std::int64_t> samples(100003);
    ResponseStatistics statistics;
    for (std::int64_t& sample : samples) {
      // Clamped before it is stored, because the statistics count a negative time as 0 and the
      // exact figures must come from the same values.
      sample = std::max<std::int64_t>(0, d.draw(generator));
      statistics.add(sample);
    }
    const ResponseSummary s = statistics.summary();
    EXPECT_EQ(s.count, samples.size());
    EXPECT_EQ(s.minimum, *std::min_element(samples.begin(), samples.end()));
    EXPECT_EQ(s.maximum, *std::max_element(samples.begin(), samples.end()));
    // The 0.0 makes the running sum a double; an integer 0 would add in int.
    const double sum = std::accumulate(samples.begin(), samples.end(), 0.0);
    EXPECT_DOUBLE_EQ(s.mean, sum / static_cast<double>(samples.size()));
    const std::pair<double, std::int64_t> percentiles[] = {
        {50.0, s.median}, {95.0, s.percentile95}, {99.0, s.percentile99}};
    for (const auto& [percent, estimate] : percentiles) {
      const std::int64_t exact = exactPercentile(samples, percent);
      // The allowance is 1 percent of the exact value. Around a median of 63 us that is less than
      // 1, so there the whole-number estimate has to match.
      EXPECT_LE(std::abs(static_cast<double>(estimate - exact)), 0.01 * static_cast<double>(exact))
          << "percentile " << percent << ": " << estimate << " for " << exact;
    }
  }
}

TEST(ResponseStatistics, SmallRunsAndTimesBelowTheGrowingBucketsAreExact) {
  // The median is a sample, not an average of the middle two: for 40, 10, 30, 20 the rank is 2,
  // giving 20, while the mean is 25.
  const struct {
    std::vector<std::int64_t> samples;
    ResponseSummary want;
  } cases[] = {
      {{}, {0, 0, 0.0, 0, 0, 0, 0}},
      {{2100}, {1, 2100, 2100.0, 2100, 2100, 2100, 2100}},
      {{0, 3, 3, 7}, {4, 0, 3.25, 3, 7, 7, 7}},
      {{-5, 10}, {2, 0, 5.0, 0, 10, 10, 10}},  // a negative time counts as 0
      {{40, 10, 30, 20}, {4, 10, 25.0, 20, 40, 40, 40}},
  };
  for (const auto& c : cases) {
    ResponseStatistics statistics;
    for (std::int64_t sample : c.samples) statistics.add(sample);
    const ResponseSummary s = statistics.summary();
    EXPECT_EQ(s.count, c.want.count);
    EXPECT_EQ(s.minimum, c.want.minimum);
    EXPECT_DOUBLE_EQ(s.mean, c.want.mean);
    EXPECT_EQ(s.median, c.want.median);
    EXPECT_EQ(s.percentile95, c.want.percentile95);
    EXPECT_EQ(s.percentile99, c.want.percentile99);
    EXPECT_EQ(s.maximum, c.want.maximum);
  }
}

TEST(ResponseStatistics, EveryTimeLandsInTheBucketThatSpansIt) {
  // The step is about 5 percent in whole numbers. Up to 20 the division leaves the time unchanged,
  // so the added 1 visits each value in turn and also gets the loop away from 0.
  for (std::int64_t time = 0; time < 5000000; time = time * 21 / 20 + 1) {
    ResponseStatistics statistics;
    statistics.add(time);
    // One sample in a new object fills one bucket, so the first count that is not zero marks where
    // it went.
    std::size_t bucket = 0;
    while (statistics.bucketCount(bucket) == 0) ++bucket;
    const double t = static_cast<double>(time);
    // The growing buckets' edges are computed: allow their rounding.
    EXPECT_LE(ResponseStatistics::bucketLow(bucket), t * (1 + 1e-12)) << time;
    // The lower edge belongs to the bucket and the upper one does not, hence the strict comparison
    // here.
    EXPECT_GT(ResponseStatistics::bucketHigh(bucket), t * (1 - 1e-12)) << time;
  }
}

TEST(ResponseStatistics, TimesBeyondTheHistogramGoToItsLastBucketAndKeepTheMaximum) {
  ResponseStatistics statistics;
  for (int i = 0; i < 10; ++i) statistics.add(500000);
  statistics.add(std::int64_t{1} << 50);
  EXPECT_EQ(statistics.bucketCount(ResponseStatistics::kBuckets - 1), 1U);
  // Of 11 samples the median is the 6th, one of the ten at 500000; the margin is 1 percent.
  EXPECT_NEAR(statistics.percentile(50.0), 500000, 5000);
  // Rank 11 is the huge time itself, which has to come back exactly and not as an edge of the last
  // bucket.
  EXPECT_EQ(statistics.percentile(100.0), std::int64_t{1} << 50);
}

}  // namespace
}  // namespace rs422
