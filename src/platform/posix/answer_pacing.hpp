// SPDX-License-Identifier: MIT
// Frames paced by the terminal's own answer. After a frame the terminal is asked where its
// cursor is (CSI 6n); it answers only once it has taken every byte sent before, so waiting
// for the answer keeps about one frame in flight. A terminal that takes little (a slow link,
// a busy serial console, a window nobody reads) then gets the newest screen next instead of
// a backlog of stale ones.
//
//   AnswerPacing  - unasked: no request has gone out yet; asked: a request went out (the
//                   first one only tells whether the terminal answers at all); answered: an answer
//                   came; mayWrite: whether a frame may go now; requesting: whether a frame that
//                   goes is followed by a request; awaiting: a request is out and unanswered;
//                   deadline: when mayWrite turns true by time alone
//
// No answer within 0.5 s of the first request: the terminal answers none, no more requests
// go, and frames go as they are made. No answer within 1 s of a later request: the newest
// frame goes with a new request; each further second without an answer doubles that wait,
// up to 8 s, so that a terminal that takes nothing is not filled with frames it would show
// only to overwrite them. Times are seconds on any clock that does not step.
#pragma once

#include <optional>

namespace rs422 {

class AnswerPacing {
 public:
  static constexpr double kFirstAnswerSeconds = 0.5;
  static constexpr double kAnswerSeconds = 1.0;
  static constexpr double kLongestAnswerSeconds = 8.0;

  void asked(double now);
  void answered(double now);
  bool mayWrite(double now);
  bool unasked() const { return state_ == State::unasked; }
  bool requesting() const { return state_ == State::paced; }
  bool awaiting() const { return outstanding_; }
  std::optional<double> deadline() const;

 private:
  enum class State { unasked, probing, paced, silent };
  void notice(double now);

  State state_ = State::unasked;
  bool outstanding_ = false;
  double askedAt_ = 0.0;
  double wait_ = kAnswerSeconds;
};

}  // namespace rs422
