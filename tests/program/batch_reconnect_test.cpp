// SPDX-License-Identifier: MIT
// A batch run with --reconnect: the device goes away mid-run and comes back, or does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/batch_program.hpp"
#include "support/json_reader.hpp"
#include "support/memory_log.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::BatchProgram;
using testing::JsonValue;

constexpr const char* kGoodReply = ":01WH7K2T";

// The device goes at the third command: reads fail, then its path opens to nothing for
// `absentFor` seconds and to "Permission denied" for half a second more (udev not done with
// the new node), then it opens again. The run's records go to `log`.
struct VanishingDevice {
  BatchProgram b;
  testing::MemoryLog log;
  double goneAt = -1;

  explicit VanishingDevice(double absentFor) {
    b.recorder.add(log.log);
    b.port.failureDevice = "/dev/ttyUSB0";
    b.port.failureReason = "device gone";
    int commands = 0;
    b.port.controller = testing::answeringInit([this, commands](const std::string&) mutable {
      if (++commands == 3) {
        b.port.serviceFailure = Failure::deviceFault;
        goneAt = b.clock.now();
      }
      return std::vector<Arrival>{{0.02, kGoodReply}};
    });
    b.port.openFailureNow = [this, absentFor]() -> std::optional<Failure> {
      if (goneAt < 0) return std::nullopt;
      const double away = b.clock.now() - goneAt;
      if (away < absentFor) return Failure::deviceUnavailable;
      if (away < absentFor + 0.5) return Failure::permissionDenied;
      b.port.serviceFailure.reset();
      return std::nullopt;
    };
  }
};

TEST(BatchReconnect, ARunOutlastsAnOutageAndCompletesItsCountWithTheOutageInEveryReport) {
  VanishingDevice d(3.0);
  EXPECT_EQ(d.b.run({"--count", "10", "--expect", "7K2T", "--reconnect", "5", "--json", "--junit",
                     "r.xml", "/dev/ttyUSB0"}),
            1)
      << "the attempt in flight failed: below 100 %\n"
      << d.b.err << d.b.out;
  const JsonValue s = d.b.summary();
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(s["attempts"].number, 10);
  EXPECT_EQ(s["passes"].number, 9);
  EXPECT_EQ(s["failures"].number, 1) << "the attempt in flight";
  ASSERT_EQ(s["outages"].items.size(), 1U) << d.b.out;
  const JsonValue& outage = s["outages"].items[0];
  EXPECT_EQ(outage["attempt"].number, 3);
  EXPECT_TRUE(outage["recovered"].boolean);
  EXPECT_GE(outage["seconds"].number, 3.5) << "absent, then not yet permitted";
  EXPECT_LT(outage["seconds"].number, 3.5 + 0.2 + 0.1) << "tried every 0.1 s, on-line in 0.1 s";
  EXPECT_EQ(outage["failure"]["number"].number, 25);
  EXPECT_EQ(outage["failure"]["device"].text, "/dev/ttyUSB0");
  EXPECT_EQ(d.b.err, "");

  // Every open during the outage was of the same port; none was left open.
  EXPECT_GT(d.b.port.openedWith.size(), 30U);
  EXPECT_FALSE(d.b.port.isOpen());

  EXPECT_NE(d.b.report.find("name=\"outages\" value=\"1\""), std::string::npos) << d.b.report;
  EXPECT_NE(d.b.report.find("name=\"outage_1\" value=\"at attempt 3, "), std::string::npos)
      << d.b.report;
  const std::vector<JsonValue> logged = d.log.records("outage");
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_EQ(logged[0]["attempt"].number, 3);
  EXPECT_TRUE(logged[0]["recovered"].boolean);
  EXPECT_EQ(logged[0]["failure"]["number"].number, 25);
  // Going on-line twice: at the start and after the outage; the log's tries in between are
  // quiet.
  EXPECT_EQ(d.log.records("on-line").size(), 2U);
  EXPECT_EQ(d.log.records("failure").size(), 1U);
  EXPECT_EQ(d.log.records("exchange").size(), 10U);
}

TEST(BatchReconnect, ADeviceThatDoesNotComeBackInTimeEndsTheRunWithStatusThreeAndItsOutage) {
  VanishingDevice d(60.0);
  EXPECT_EQ(d.b.run({"--count", "10", "--expect", "7K2T", "--reconnect", "2", "/dev/ttyUSB0"}), 3);
  EXPECT_NE(d.b.err.find("rs422test: link failed: Device fault (25): /dev/ttyUSB0: device gone "
                         "after 3 of 10 attempts"),
            std::string::npos)
      << d.b.err;
  EXPECT_NE(d.b.out.find("Outages:           1, 2.0"), std::string::npos) << d.b.out;
  EXPECT_NE(d.b.out.find("  at attempt 3, "), std::string::npos) << d.b.out;
  EXPECT_NE(d.b.out.find("Device fault (25): /dev/ttyUSB0: device gone; not back after 2.0"),
            std::string::npos)
      << d.b.out;
  const std::vector<JsonValue> logged = d.log.records("outage");
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_FALSE(logged[0]["recovered"].boolean);
}

TEST(BatchReconnect, WithoutReconnectTheRunEndsAtTheFailureAndOtherFailuresAreNotWaitedOut) {
  {
    VanishingDevice d(1.0);
    EXPECT_EQ(d.b.run({"--count", "10", "--expect", "7K2T", "--json", "/dev/ttyUSB0"}), 3);
    EXPECT_FALSE(d.b.summary().has("outages"));
    EXPECT_EQ(d.b.summary()["attempts"].number, 2);
  }
  {
    // Data set ready gone is no device gone: the run ends at once, reconnect or not.
    BatchProgram b;
    int commands = 0;
    b.port.controller = testing::answeringInit([&b, commands](const std::string&) mutable {
      if (++commands == 2) b.port.sendFailure = Failure::deviceTimeout;
      return std::vector<Arrival>{{0.02, kGoodReply}};
    });
    EXPECT_EQ(b.run({"--count", "10", "--expect", "7K2T", "--reconnect", "5", "--json"}), 3);
    EXPECT_FALSE(b.summary().has("outages")) << b.out;
  }
}

TEST(BatchReconnect, TheTimeIsCheckedOnTheCommandLineAndInTheConfigFile) {
  for (const char* bad : {"0", "-1", "1.2345", "86401", "x", "1.", ""}) {
    BatchProgram b;
    EXPECT_EQ(b.run({"--reconnect", bad}), 2) << bad;
    EXPECT_NE(b.err.find("--reconnect"), std::string::npos) << bad << ": " << b.err;
  }
  const std::string config = ::testing::TempDir() + "rs422-reconnect.ini";
  {
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("reconnect = 4.5\n", file);
    std::fclose(file);
  }
  VanishingDevice d(1.0);
  EXPECT_EQ(d.b.run({"--count", "5", "--expect", "7K2T", "--config", config, "--json"}), 1);
  EXPECT_EQ(d.b.summary()["outages"].items.size(), 1U) << d.b.out;
  std::remove(config.c_str());
}

}  // namespace
}  // namespace rs422
