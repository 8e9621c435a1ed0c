// SPDX-License-Identifier: MIT
#include "session/recorder_fan_out.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rs422 {
namespace {

// The names of the events it heard, in order.
class EventNames final : public EventRecorder {
 public:
  std::vector<std::string> heard;
  std::string notice;
  void linkChanged(const LinkEvent&) override { heard.push_back("link"); }
  void exchanged(const ExchangeEvent&) override { heard.push_back("exchange"); }
  void failureHandled(const FailureEvent&) override { heard.push_back("failure"); }
  void repeatEnded(const RepeatEndEvent&) override { heard.push_back("repeat-end"); }
  void outageEnded(const OutageEvent&) override { heard.push_back("outage"); }
  void lateReplied(const LateEvent&) override { heard.push_back("late"); }
  void probed(const ProbeEvent&) override { heard.push_back("probe"); }
  // The exchange hands the notice over and leaves an empty one, so a second call gives "". The
  // notice checks below rest on that.
  std::string takeNotice() override { return std::exchange(notice, {}); }
};

TEST(RecorderFanOut, EveryRecorderHearsEveryEventOfARunAndNoticesComeOneAtATime) {
  EventNames first;
  EventNames second;
  RecorderFanOut all;
  all.add(first);
  all.add(second);
  // The empty braces give value-initialised events; what is recorded is which method was called,
  // so their content does not matter here.
  all.linkChanged({});
  all.exchanged({});
  all.failureHandled({});
  all.outageEnded({});
  all.lateReplied({});
  all.repeatEnded({});
  all.probed({});
  const std::vector<std::string> run{"link", "exchange",   "failure", "outage",
                                     "late", "repeat-end", "probe"};
  EXPECT_EQ(first.heard, run);
  EXPECT_EQ(second.heard, run);

  // Both notices wait at the same time. The first call must give the first recorder's and leave
  // the other's in place: a fan-out that asked both recorders and passed on one answer would lose
  // "report unwritable". An empty text then says that none is left.
  first.notice = "log full";
  second.notice = "report unwritable";
  EXPECT_EQ(all.takeNotice(), "log full");
  EXPECT_EQ(all.takeNotice(), "report unwritable");
  EXPECT_EQ(all.takeNotice(), "");
}

}  // namespace
}  // namespace rs422
