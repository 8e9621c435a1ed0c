// SPDX-License-Identifier: MIT
#include "platform/receive_queue.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rs422 {
namespace {

// Bytes 0, 1, 2, ... as a text, so that order and position show in a comparison.
std::string countingBytes(std::size_t count, std::size_t first = 0) {
  std::string bytes;
  // The remainder of 251 keeps each value within one byte and out of step with a store of 512:
  // position 512 holds 512 - 2 * 251 = 10, not 0, so bytes read from the wrong end of the store do
  // not match.
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>((first + i) % 251));
  return bytes;
}

TEST(ReceiveQueue, GivesBytesBackInOrderOfArrival) {
  ReceiveQueue queue;
  queue.push("AB");
  queue.push("CDE");
  EXPECT_EQ(queue.count(), 5U);
  EXPECT_EQ(queue.take(2), "AB");
  EXPECT_EQ(queue.take(10), "CDE") << "a take of more than waits gives what waits";
  EXPECT_EQ(queue.count(), 0U);
  EXPECT_EQ(queue.take(1), "");
  EXPECT_EQ(queue.takeLost(), 0U);
}

TEST(ReceiveQueue, KeepsTheFirst512BytesAndCountsTheRestLost) {
  ReceiveQueue queue;
  const std::string arrived = countingBytes(600);
  // 500 bytes leave room for 12, so the next push of 100 is split: 12 are kept and 88 are lost.
  queue.push(std::string_view(arrived).substr(0, 500));
  queue.push(std::string_view(arrived).substr(500));
  EXPECT_EQ(queue.count(), 512U);
  EXPECT_EQ(queue.takeLost(), 88U);
  EXPECT_EQ(queue.takeLost(), 0U) << "a loss is taken once";
  queue.push("late");
  EXPECT_EQ(queue.takeLost(), 4U) << "a full queue loses every byte that comes";
  EXPECT_EQ(queue.take(512), arrived.substr(0, 512));
}

TEST(ReceiveQueue, OrderHoldsAcrossTheEndOfItsStore) {
  ReceiveQueue queue;
  queue.push(countingBytes(500));
  // 100 bytes stay behind, which leaves room for 412. The next push goes on from position 500, so
  // the last take must give positions 400 to 911 without a seam.
  EXPECT_EQ(queue.take(400), countingBytes(400));
  queue.push(countingBytes(412, 500));  // fills exactly, wrapping round
  EXPECT_EQ(queue.count(), 512U);
  EXPECT_EQ(queue.takeLost(), 0U);
  EXPECT_EQ(queue.take(512), countingBytes(512, 400));
}

TEST(ReceiveQueue, ClearEmptiesAndForgetsLosses) {
  ReceiveQueue queue;
  // 520 bytes leave the queue full and 8 lost, so clear has both a content and a loss to forget.
  queue.push(countingBytes(520));
  queue.clear();
  EXPECT_EQ(queue.count(), 0U);
  EXPECT_EQ(queue.takeLost(), 0U);
  queue.push("X");
  EXPECT_EQ(queue.take(1), "X");
}

TEST(ReceiveQueue, AnOverflowIsTakenOnceWithTheWaitingBytes) {
  ReceiveQueue queue;
  queue.push("01");
  EXPECT_EQ(queue.takeOverflow(), std::nullopt) << "no loss, nothing taken";
  EXPECT_EQ(queue.count(), 2U);
  // Two bytes wait already, so 510 of the 600 fit and 90 are lost.
  queue.push(countingBytes(600));
  EXPECT_EQ(queue.takeOverflow(), "90 bytes lost, 512 waiting discarded");
  EXPECT_EQ(queue.count(), 0U);
  EXPECT_EQ(queue.takeOverflow(), std::nullopt) << "a loss is taken once";
  queue.push(":01WH");
  EXPECT_EQ(queue.take(5), ":01WH") << "the next reply reads whole";
}

}  // namespace
}  // namespace rs422
