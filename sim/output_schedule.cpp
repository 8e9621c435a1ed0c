// SPDX-License-Identifier: MIT
#include "output_schedule.hpp"

#include <algorithm>

namespace rs422 {

std::chrono::nanoseconds characterTime(int baud, char parity, int dataBits) {
  int bits = 1 + dataBits + (parity == 'N' ? 0 : 1) + 1;
  return std::chrono::nanoseconds(std::chrono::seconds(bits)) / baud;
}

void OutputSchedule::add(SimClock::time_point due, std::string bytes) {
  if (bytes.empty()) return;
  // After every chunk due no later, so that equal times keep the order of adding.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                             [](SimClock::time_point t, const Pending& p) { return t < p.due; });
  pending_.insert(at, Pending{due, std::move(bytes)});
}

std::optional<SimClock::time_point> OutputSchedule::nextSend() const {
  if (pending_.empty()) return std::nullopt;
  return std::max(pending_.front().due, lineFree_) + characterTime_;
}

std::string OutputSchedule::takeReady(SimClock::time_point now) {
  std::string ready;
  while (!pending_.empty() && pending_.front().due <= now) {
    Pending& front = pending_.front();
    std::size_t count = front.bytes.size();
    if (characterTime_.count() > 0) {
      // A byte reaches the other end when its stop bit has left, one character time after
      // the line was free and the chunk due; a late wake-up sends those that have arrived.
      SimClock::time_point start = std::max(front.due, lineFree_);
      const auto fit = static_cast<std::size_t>((now - start) / characterTime_);
      if (now < start || fit == 0) break;
      count = std::min(count, fit);
      lineFree_ = start + characterTime_ * static_cast<long>(count);
    }
    ready += front.bytes.substr(0, count);
    front.bytes.erase(0, count);
    if (!front.bytes.empty()) break;
    pending_.pop_front();
  }
  return ready;
}

void OutputSchedule::putBack(SimClock::time_point now, std::string_view bytes) {
  if (bytes.empty()) return;
  lineFree_ -= characterTime_ * static_cast<long>(bytes.size());
  SimClock::time_point due = pending_.empty() ? now : std::min(now, pending_.front().due);
  pending_.push_front(Pending{due, std::string(bytes)});
}

}  // namespace rs422
