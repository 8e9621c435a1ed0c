// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "output_schedule.hpp"

namespace rs422 {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// These tests check how long one character lasts on a serial line and how queued output is
// released over time. Text is added with a due time, nextSend tells when the next byte may go, and
// takeReady removes and returns what is ready at a given moment. A character time of zero gives
// bytes out as soon as they are due, while any other spaces them as a line would. Times are passed
// in, so no test really waits.
const SimClock::time_point kStart = SimClock::time_point() + std::chrono::hours(1);

// The bits are one start bit, the data bits, a parity bit unless 'N', and one stop bit, with the
// time cut to whole nanoseconds: 10 / 9600 s gives 1041666.
TEST(CharacterTime, CountsStartDataParityAndStopBits) {
  EXPECT_EQ(characterTime(9600, 'N', 8), nanoseconds(1041666));  // 10 bits
  EXPECT_EQ(characterTime(9600, 'E', 8), nanoseconds(1145833));  // 11 bits
  EXPECT_EQ(characterTime(1200, 'O', 7), nanoseconds(8333333));  // 10 bits
  EXPECT_EQ(characterTime(2400, 'N', 7), nanoseconds(3750000));  // 9 bits
}

TEST(OutputSchedule, UnpacedBytesGoWhenDueInOrderOfTime) {
  OutputSchedule out{nanoseconds(0)};
  out.add(kStart + milliseconds(30), "late");
  out.add(kStart + milliseconds(10), "first");
  // Two texts due at the same time must keep the order in which they were added.
  out.add(kStart + milliseconds(10), "+second");
  EXPECT_EQ(out.nextSend(), kStart + milliseconds(10));
  EXPECT_EQ(out.takeReady(kStart + milliseconds(9)), "");
  EXPECT_EQ(out.takeReady(kStart + milliseconds(10)), "first+second");
  EXPECT_EQ(out.nextSend(), kStart + milliseconds(30));
  EXPECT_EQ(out.takeReady(kStart + milliseconds(100)), "late");
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(out.nextSend().has_value());
}

TEST(OutputSchedule, PacedBytesArriveOneCharacterTimeApart) {
  const nanoseconds ct = characterTime(9600, 'N', 8);
  OutputSchedule out{ct};
  out.add(kStart, "0123456789");
  EXPECT_EQ(out.takeReady(kStart), "") << "the first byte is still on the line";
  EXPECT_EQ(out.nextSend(), kStart + ct);
  EXPECT_EQ(out.takeReady(kStart + ct - nanoseconds(1)), "");
  EXPECT_EQ(out.takeReady(kStart + ct), "0");
  EXPECT_EQ(out.nextSend(), kStart + ct * 2);
  // A late wake-up sends what the line would have delivered by then.
  EXPECT_EQ(out.takeReady(kStart + ct * 6 + ct / 2), "12345");
  EXPECT_EQ(out.nextSend(), kStart + ct * 7);
  EXPECT_EQ(out.takeReady(kStart + ct * 100), "6789");
}

// Driving the schedule as the loop does: 960 bytes at 9600 baud take one second.
TEST(OutputSchedule, PacedRateMatchesTheBaudRate) {
  const nanoseconds ct = characterTime(9600, 'N', 8);
  OutputSchedule out{ct};
  out.add(kStart, std::string(960, 'x'));
  SimClock::time_point now = kStart;
  std::size_t sent = 0;
  int wakeUps = 0;
  while (auto next = out.nextSend()) {
    // With 3 ms of lateness and about 1.04 ms a byte, a wake-up takes three bytes, so about 320
    // wake-ups are enough.
    now = std::max(now, *next) + milliseconds(3);  // the loop wakes a little late
    sent += out.takeReady(now).size();
    ++wakeUps;
  }
  EXPECT_EQ(sent, 960U);
  EXPECT_NEAR(std::chrono::duration<double>(now - kStart).count(), 1.0, 0.005);
  EXPECT_LT(wakeUps, 960) << "late wake-ups catch up instead of falling behind";
}

TEST(OutputSchedule, PutBackBytesGoFirstAndKeepThePace) {
  const nanoseconds ct = milliseconds(1);
  OutputSchedule out{ct};
  out.add(kStart, "abcdef");
  out.add(kStart + milliseconds(50), "later");
  ASSERT_EQ(out.takeReady(kStart + milliseconds(3)), "abc");
  out.putBack(kStart + milliseconds(3), "c");  // the device took only "ab"
  // The byte put back is due at once, and "def" keeps its places at 4, 5 and 6 ms.
  EXPECT_EQ(out.nextSend(), kStart + milliseconds(3));
  EXPECT_EQ(out.takeReady(kStart + milliseconds(6)), "cdef");
  // The idle time before 50 ms earns no credit: only the first byte of "later" has passed by 51
  // ms.
  EXPECT_EQ(out.takeReady(kStart + milliseconds(51)), "l");
}

}  // namespace
}  // namespace rs422
