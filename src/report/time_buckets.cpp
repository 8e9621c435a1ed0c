// SPDX-License-Identifier: MIT
#include "report/time_buckets.hpp"

namespace rs422 {

// Gathers a run's exchanges into consecutive buckets of equal capacity, in memory that stays
// bounded however long the run is. add() and addLost() get their bucket from next(), which opens a
// new one when the last is full and, at kMostBuckets, first merges neighbours and doubles the
// capacity. The reference it returns holds only until the following call, which may move the
// buckets. figures() completes the counts with the response times.
TimeBuckets::Bucket& TimeBuckets::next(double wallMs) {
  if (!buckets_.empty() && buckets_.back().counts.attempts < perBucket_) return buckets_.back();
  if (buckets_.size() == kMostBuckets) mergePairs();
  // Checked again after a merge: an odd last bucket had no partner and is now only half full, so
  // it takes this exchange.
  if (buckets_.empty() || buckets_.back().counts.attempts >= perBucket_) {
    buckets_.emplace_back();
    buckets_.back().counts.firstMs = wallMs;
  }
  return buckets_.back();
}

void TimeBuckets::mergePairs() {
  std::size_t kept = 0;
  // Merges in place: buckets 2 and 3 go into 1, and since kept never passes i, no unread bucket is
  // overwritten.
  for (std::size_t i = 0; i < buckets_.size(); i += 2, ++kept) {
    Bucket& into = buckets_[kept];
    if (kept != i) into = buckets_[i];
    if (i + 1 == buckets_.size()) continue;
    const Bucket& other = buckets_[i + 1];
    BucketFigures& c = into.counts;
    // firstMs is not touched, so the pair keeps the start of its earlier bucket.
    c.attempts += other.counts.attempts;
    c.passes += other.counts.passes;
    c.failures += other.counts.failures;
    c.noReplies += other.counts.noReplies;
    c.errorReplies += other.counts.errorReplies;
    c.late += other.counts.late;
    c.offLine += other.counts.offLine;
    into.responses.merge(other.responses);
  }
  buckets_.resize(kept);
  perBucket_ *= 2;
}

void TimeBuckets::add(double wallMs, const ExchangeEvent& exchange) {
  Bucket& bucket = next(wallMs);
  BucketFigures& c = bucket.counts;
  ++c.attempts;
  switch (exchange.verdict) {
    case Verdict::pass:
      ++c.passes;
      break;
    case Verdict::noReply:
      ++c.noReplies;
      break;
    case Verdict::fail:
    case Verdict::error:
      ++c.failures;
      break;
  }
  // Counted beside the verdict, so one exchange can raise both failures and errorReplies.
  if (!exchange.errorCode.empty()) ++c.errorReplies;
  if (exchange.offLine) ++c.offLine;
  if (exchange.replied) {
    const std::int64_t us = microsecondsOf(exchange.responseSeconds);
    bucket.responses.add(us);
    // Exactly 1,000,000 microseconds is not yet late.
    if (us > kLateMicroseconds) ++c.late;
  }
}

void TimeBuckets::addLost(double wallMs) {
  Bucket& bucket = next(wallMs);
  ++bucket.counts.attempts;
  ++bucket.counts.failures;
}

// Marks the newest bucket without adding an attempt, and does nothing when there is none yet.
void TimeBuckets::addLate() {
  if (!buckets_.empty()) ++buckets_.back().counts.late;
}

std::vector<BucketFigures> TimeBuckets::figures() const {
  std::vector<BucketFigures> figures;
  figures.reserve(buckets_.size());
  for (const Bucket& bucket : buckets_) {
    BucketFigures f = bucket.counts;
    f.replies = bucket.responses.count();
    // Without replies the three times stay 0, so a reader must look at replies first.
    if (f.replies > 0) {
      f.minimumUs = bucket.responses.minimum();
      f.medianUs = bucket.responses.percentile(50.0);
      f.maximumUs = bucket.responses.maximum();
    }
    figures.push_back(f);
  }
  return figures;
}

}  // namespace rs422
