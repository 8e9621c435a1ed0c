// SPDX-License-Identifier: MIT
// The exchanges of a run in order, in at most kMostBuckets buckets of equal counts: each
// holds `perBucket` exchanges (the last one fewer); when a run outgrows them, neighbours
// merge in pairs and `perBucket` doubles. So a run of n exchanges ends with ceil(n / k)
// buckets, k the least power of two for which that is at most kMostBuckets, whether it was
// fed from its log or as it ran.
#pragma once

#include <cstdint>
#include <vector>

#include "report/run_figures.hpp"
#include "session/event_recorder.hpp"
#include "session/response_statistics.hpp"

namespace rs422 {

inline constexpr std::size_t kMostBuckets = 512;

class TimeBuckets {
 public:
  void add(double wallMs, const ExchangeEvent& exchange);
  void addLost(double wallMs);  // an attempt whose reply an overflow lost: a failure
  void addLate();               // a late reply, discarded: marked in the latest bucket

  std::uint64_t perBucket() const { return perBucket_; }
  std::size_t size() const { return buckets_.size(); }
  std::vector<BucketFigures> figures() const;

 private:
  struct Bucket {
    BucketFigures counts;
    ResponseStatistics responses;
  };
  Bucket& next(double wallMs);
  void mergePairs();

  std::vector<Bucket> buckets_;
  std::uint64_t perBucket_ = 1;
};

}  // namespace rs422
