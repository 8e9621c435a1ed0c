// SPDX-License-Identifier: MIT
#include "platform/posix/answer_pacing.hpp"

#include <gtest/gtest.h>

namespace rs422 {
namespace {

// A terminal that answered the first request: paced from then on.
AnswerPacing pacedAt(double now) {
  AnswerPacing pacing;
  pacing.asked(now);
  // One millisecond is well within the time allowed for the first answer, which is what turns
  // pacing on.
  pacing.answered(now + 0.001);
  return pacing;
}

TEST(AnswerPacing, AFrameWaitsForTheAnswerToTheRequestAfterTheLast) {
  AnswerPacing pacing;
  EXPECT_TRUE(pacing.unasked());
  EXPECT_FALSE(pacing.requesting()) << "frames are asked after only once it has answered";
  // The first request only finds out whether the terminal answers, so it holds no frame back; the
  // second, at 11.0, does.
  pacing.asked(10.0);
  EXPECT_TRUE(pacing.mayWrite(10.1)) << "while the first answer is awaited, frames go as made";
  pacing.answered(10.2);
  EXPECT_TRUE(pacing.requesting());
  EXPECT_FALSE(pacing.awaiting());
  pacing.asked(11.0);
  EXPECT_TRUE(pacing.awaiting());
  EXPECT_FALSE(pacing.mayWrite(11.5));
  ASSERT_TRUE(pacing.deadline().has_value());
  EXPECT_DOUBLE_EQ(*pacing.deadline(), 11.0 + AnswerPacing::kAnswerSeconds);
  pacing.answered(11.6);
  EXPECT_TRUE(pacing.mayWrite(11.6));
  EXPECT_FALSE(pacing.deadline().has_value());
}

TEST(AnswerPacing, WithoutAnAnswerTheNewestFrameGoesAfterASecondAndThenLessOften) {
  AnswerPacing pacing = pacedAt(0.0);
  double askedAt = 1.0;
  pacing.asked(askedAt);
  // Each request is made the moment the wait before it runs out, at 1, 2, 4, 8, 16 and 24 s. The
  // wait doubles up to 8 s and stays there; a frame may go exactly when it ends, but not at 99% of
  // it.
  for (double wait : {1.0, 2.0, 4.0, 8.0, 8.0}) {
    EXPECT_FALSE(pacing.mayWrite(askedAt + wait * 0.99)) << "waiting " << wait << " s";
    EXPECT_TRUE(pacing.mayWrite(askedAt + wait)) << "waiting " << wait << " s";
    askedAt += wait;
    pacing.asked(askedAt);
  }
  pacing.answered(askedAt + 0.5);  // the terminal is read again
  // One answer is enough to bring the wait back from 8 s to the shortest.
  pacing.asked(askedAt + 1.0);
  EXPECT_DOUBLE_EQ(*pacing.deadline(), askedAt + 1.0 + AnswerPacing::kAnswerSeconds);
}

TEST(AnswerPacing, ATerminalThatDoesNotAnswerTheFirstRequestInTimeIsNeverAskedAgain) {
  // An answer exactly at the limit already counts as late, and -1.0 stands for no answer at all.
  for (double answerAfter : {AnswerPacing::kFirstAnswerSeconds, 3.0, -1.0}) {
    AnswerPacing pacing;
    pacing.asked(5.0);
    if (answerAfter >= 0.0) pacing.answered(5.0 + answerAfter);  // too late: taken, no more
    EXPECT_TRUE(pacing.mayWrite(6.0));
    EXPECT_FALSE(pacing.requesting()) << "answer after " << answerAfter << " s";
    EXPECT_FALSE(pacing.awaiting()) << "answer after " << answerAfter << " s";
    // Once given up, a further request must not start a wait, or frames would be held for a silent
    // terminal.
    pacing.asked(6.0);
    EXPECT_FALSE(pacing.awaiting()) << "answer after " << answerAfter << " s";
  }
}

}  // namespace
}  // namespace rs422
