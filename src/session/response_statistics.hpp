// SPDX-License-Identifier: MIT
// Response times of a run of exchanges, in microseconds, in memory that does not grow with
// the number of samples: exact count, minimum, maximum and mean, and a fixed histogram from
// which the percentiles come within 1 % of the exact figure.
//
// Times below 128 us have a bucket per microsecond, so they come out exact; above, buckets
// grow by 1 % each up to about 12 days (2^40 us), and a percentile is the geometric middle
// of its bucket, at most 0.5 % away from any sample in it.
//
//   add         - one response time; a negative one counts as 0
//   merge       - every sample of another set, as if each had been added here
//   percentile  - the nearest-rank percentile: the smallest time that at least `percent` %
//                 of the samples do not exceed
//   summary     - count, minimum, mean, median, 95th and 99th percentile and maximum
//   bucket...   - the histogram, for a display of it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rs422 {

struct ResponseSummary {
  std::uint64_t count = 0;
  std::int64_t minimum = 0;
  double mean = 0.0;
  std::int64_t median = 0;
  std::int64_t percentile95 = 0;
  std::int64_t percentile99 = 0;
  std::int64_t maximum = 0;
};

// Seconds to the nearest microsecond.
std::int64_t microsecondsOf(double seconds);

class ResponseStatistics {
 public:
  static constexpr std::int64_t kExactBelow = 128;
  static constexpr std::size_t kGrowingBuckets = 2299;  // 128 * 1.01^2299 > 2^40
  static constexpr std::size_t kBuckets = kExactBelow + kGrowingBuckets;

  void add(std::int64_t microseconds);
  void merge(const ResponseStatistics& other);

  std::uint64_t count() const { return count_; }
  std::int64_t minimum() const { return minimum_; }  // 0 before the first sample
  std::int64_t maximum() const { return maximum_; }
  double mean() const;
  std::int64_t percentile(double percent) const;
  ResponseSummary summary() const;

  std::uint64_t bucketCount(std::size_t bucket) const { return buckets_[bucket]; }
  static double bucketLow(std::size_t bucket);
  static double bucketHigh(std::size_t bucket);

 private:
  static std::size_t bucketOf(std::int64_t microseconds);

  std::array<std::uint64_t, kBuckets> buckets_{};
  std::uint64_t count_ = 0;
  std::uint64_t sum_ = 0;
  std::int64_t minimum_ = 0;
  std::int64_t maximum_ = 0;
};

}  // namespace rs422
