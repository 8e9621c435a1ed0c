// SPDX-License-Identifier: MIT
#include "session/response_statistics.hpp"

#include <algorithm>
#include <cmath>

namespace rs422 {

namespace {

// Counts each response time in a histogram bucket and keeps count, sum and extremes beside it. The
// mean comes from the sum, the percentiles from walking the buckets. Placing a sample and
// computing a bucket's edges both rest on this growth factor, so they stay in step only while they
// share it.
constexpr double kGrowth = 1.01;

}  // namespace

std::int64_t microsecondsOf(double seconds) {
  return std::llround(seconds * 1e6);
}

// Needs a time of 0 or more, which add ensures. 200 us gives ln(200/128) / ln(1.01) = 44.85, so
// step 44 and bucket 172, which spans about 198.3 to 200.3 us.
std::size_t ResponseStatistics::bucketOf(std::int64_t microseconds) {
  if (microseconds < kExactBelow) return static_cast<std::size_t>(microseconds);
  const double steps =
      std::log(static_cast<double>(microseconds) / kExactBelow) / std::log(kGrowth);
  const auto step = std::min(static_cast<std::size_t>(steps), kGrowingBuckets - 1);
  return static_cast<std::size_t>(kExactBelow) + step;
}

double ResponseStatistics::bucketLow(std::size_t bucket) {
  if (bucket < static_cast<std::size_t>(kExactBelow)) return static_cast<double>(bucket);
  return kExactBelow * std::pow(kGrowth, static_cast<double>(bucket - kExactBelow));
}

double ResponseStatistics::bucketHigh(std::size_t bucket) {
  // The last bucket has no successor to take its upper edge from.
  if (bucket + 1 == kBuckets) return bucketLow(bucket) * kGrowth;
  return bucketLow(bucket + 1);
}

void ResponseStatistics::add(std::int64_t microseconds) {
  microseconds = std::max<std::int64_t>(microseconds, 0);
  ++buckets_[bucketOf(microseconds)];
  if (count_ == 0 || microseconds < minimum_) minimum_ = microseconds;
  if (count_ == 0 || microseconds > maximum_) maximum_ = microseconds;
  ++count_;
  sum_ += static_cast<std::uint64_t>(microseconds);
}

void ResponseStatistics::merge(const ResponseStatistics& other) {
  if (other.count_ == 0) return;
  for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
    buckets_[bucket] += other.buckets_[bucket];
  // Must run before count_ grows: a count of 0 marks the own minimum and maximum as unset.
  minimum_ = count_ == 0 ? other.minimum_ : std::min(minimum_, other.minimum_);
  maximum_ = count_ == 0 ? other.maximum_ : std::max(maximum_, other.maximum_);
  count_ += other.count_;
  sum_ += other.sum_;
}

double ResponseStatistics::mean() const {
  if (count_ == 0) return 0.0;
  return static_cast<double>(sum_) / static_cast<double>(count_);
}

std::int64_t ResponseStatistics::percentile(double percent) const {
  if (count_ == 0) return 0;
  // The rank rounds up: the 95th percentile of 10 samples is 9.5, so the 10th. A percent of 0 is
  // raised to rank 1 below.
  const double wanted =
      std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(count_));
  const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(wanted));
  std::uint64_t seen = 0;
  std::size_t bucket = 0;
  for (; bucket < kBuckets; ++bucket) {
    seen += buckets_[bucket];
    if (seen >= rank) break;
  }
  if (bucket < static_cast<std::size_t>(kExactBelow)) return static_cast<std::int64_t>(bucket);
  if (bucket + 1 == kBuckets) return maximum_;  // the last bucket also takes every longer time
  const double middle = std::sqrt(bucketLow(bucket) * bucketHigh(bucket));
  // The middle of a bucket can lie outside the samples: a lone 200 us gives 199, which the clamp
  // brings back to 200.
  return std::clamp(std::llround(middle), static_cast<long long>(minimum_),
                    static_cast<long long>(maximum_));
}

ResponseSummary ResponseStatistics::summary() const {
  return {count_, minimum_, mean(), percentile(50.0), percentile(95.0), percentile(99.0), maximum_};
}

}  // namespace rs422
