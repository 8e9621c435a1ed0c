// SPDX-License-Identifier: MIT
// A batch run with --reconnect on the Windows port: the COM port vanishes mid-run and comes
// back, on the fake communications API and the system's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "batch/batch_tool.hpp"
#include "fake_comm.hpp"
#include "platform/windows/windows_clock.hpp"
#include "platform/windows/windows_serial_port.hpp"
#include "support/json_reader.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;

// Drives the batch tool from a parsed command line down to the Windows port, with FakeComm
// answering each write and making the port vanish at a chosen one. Output and errors are gathered
// in strings, and the JSON summary is parsed and checked once the run has returned. The clock is
// the system's, so the outage takes real time and its length is tested against bounds rather than
// an exact value.
TEST(WindowsBatchReconnect, ARunWaitsForAVanishedPortAndCompletesItsCount) {
  testing::FakeComm comm;
  // Only a command containing RWH1 is answered with the 7K2T that --expect looks for; the others
  // get the bare :01.
  comm.answer = [](const std::string& written) {
    return written.find("RWH1") != std::string::npos ? std::string(":01WH7K2T")
                                                     : std::string(":01");
  };
  comm.vanishAtWrite = 4;  // the initialization, then the third command
  comm.absentFor = 500ms;
  WindowsSerialPort port{comm, [](int n) { return "\\\\.\\COM" + std::to_string(n); },
                         SerialTimings{200ms, 200ms, 200ms, 200ms}};
  WindowsClock clock;

  const ParsedCommandLine parsed = parseCommandLine(
      {"--batch", "--count", "6", "--expect", "7K2T", "--reconnect", "3", "--json"});
  ASSERT_EQ(parsed.error, "");
  std::string out;
  std::string err;
  BatchStreams streams;
  streams.out = [&out](std::string_view text) -> std::optional<std::string> {
    out += text;
    return std::nullopt;
  };
  streams.err = [&err](std::string_view text) { err += text; };
  NullRecorder recorder;
  const int status =
      runBatchTool({port, clock}, {parsed.commandLine.settings, {"COM1"}, parsed.commandLine.batch},
                   streams, recorder);

  EXPECT_EQ(status, 1) << "the attempt in flight failed\n" << out << err;
  std::string error;
  const std::optional<testing::JsonValue> summary = testing::parseJson(out, &error);
  ASSERT_TRUE(summary) << error << out;
  EXPECT_EQ((*summary)["outcome"].text, "completed");
  EXPECT_EQ((*summary)["attempts"].number, 6);
  // Attempt 3 is in flight when the fourth write fails. It counts as failed and is not made up
  // for, so 6 attempts leave 5 passes, and the status is 1 although the run completed.
  EXPECT_EQ((*summary)["passes"].number, 5);
  ASSERT_EQ((*summary)["outages"].items.size(), 1U) << out;
  const testing::JsonValue& outage = (*summary)["outages"].items[0];
  EXPECT_EQ(outage["attempt"].number, 3);
  EXPECT_TRUE(outage["recovered"].boolean);
  EXPECT_EQ(outage["failure"]["number"].number, 25) << out;
  // The port stays away for 500 ms, so the outage cannot be shorter; the upper bound leaves 2
  // seconds for noticing the loss and reopening.
  EXPECT_GE(outage["seconds"].number, 0.5);
  EXPECT_LT(outage["seconds"].number, 2.5);
  EXPECT_GT(comm.opened.size(), 3U) << "the path was tried while it was gone";
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace rs422
