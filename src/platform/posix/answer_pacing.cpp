// SPDX-License-Identifier: MIT
#include "platform/posix/answer_pacing.hpp"

#include <algorithm>

namespace rs422 {

void AnswerPacing::asked(double now) {
  notice(now);
  if (state_ == State::silent) return;
  if (state_ == State::unasked) {
    state_ = State::probing;
  } else if (outstanding_) {
    // Asked again without an answer: the last wait ran out.
    wait_ = std::min(wait_ * 2.0, kLongestAnswerSeconds);
  }
  outstanding_ = true;
  askedAt_ = now;
}

void AnswerPacing::answered(double now) {
  notice(now);
  if (state_ == State::probing) state_ = State::paced;
  if (state_ != State::paced) return;  // late, after the terminal was taken for silent
  outstanding_ = false;
  wait_ = kAnswerSeconds;
}

bool AnswerPacing::mayWrite(double now) {
  notice(now);
  return state_ != State::paced || !outstanding_ || now >= askedAt_ + wait_;
}

std::optional<double> AnswerPacing::deadline() const {
  if (state_ != State::paced || !outstanding_) return std::nullopt;
  return askedAt_ + wait_;
}

void AnswerPacing::notice(double now) {
  if (state_ == State::probing && now >= askedAt_ + kFirstAnswerSeconds) {
    state_ = State::silent;
    outstanding_ = false;
  }
}

}  // namespace rs422
