// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_reader.hpp"
#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

using rs422::testing::JsonValue;

// A controller whose link is to be found: address 42 at 2400 baud, Alt.C. with block check.
const std::vector<std::string> kHiddenController = {
    "--strict-link", "--address", "42", "--baud", "2400", "--protocol", "2", "--block-check", "on"};

// The status stays -1 until a run fills it in. Tests assert that the summary holds a value before
// reading it, and print the raw output and error text when a check fails.
struct ScanResult {
  int status = -1;
  std::optional<JsonValue> summary;
  std::string out;
  std::string err;
};

ScanResult runScan(const std::filesystem::path& directory, const std::string& device,
                   const std::vector<std::string>& arguments) {
  const std::filesystem::path err = directory / "stderr.txt";
  // With exec the tool takes over the shell's process, so the status returned is the tool's own.
  // Standard error goes to a file, which leaves nothing but standard output to be parsed as JSON.
  std::string command = std::string("exec '") + RS422TEST_PATH + "' --scan --json";
  // Each argument is wrapped in single quotes for the shell, so none may contain a single quote
  // itself.
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " '" + device + "' 2>'" + err.string() + "'";
  const CommandResult result = runCommand({"sh", "-c", command}, std::chrono::seconds(120));
  ScanResult scan;
  scan.status = result.status;
  scan.out = result.output;
  scan.summary = rs422::testing::parseJson(result.output);
  // Read only after the command has returned, when the tool has finished writing its messages.
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  scan.err = text.str();
  return scan;
}

// On a pty the parity cannot differ, so 2400 answers with every parity; the first in the
// order of the scan is the one to use.
TEST(ScanEndToEnd, FindsTheControllersAddressAndRateAndNothingElse) {
  const TemporaryDirectory directory;
  // The directory is declared first, so it outlives the simulator that works in it.
  SimulatedController sim(directory.path(), kHiddenController);
  ASSERT_TRUE(sim.started());
  // The short wait keeps the scan brief: 96 probes of 0.2 s take about 19 s, well under the 120 s
  // limit in runScan.
  const ScanResult scan = runScan(directory.path(), sim.link().string(),
                                  {"--scan-links", "--addresses", "41-42", "--probe-wait", "0.2"});
  ASSERT_TRUE(scan.summary) << scan.out << scan.err;
  const JsonValue& s = *scan.summary;
  EXPECT_EQ(scan.status, 0) << scan.out << scan.err;
  EXPECT_EQ(s["probes"].number, 96);
  const std::vector<JsonValue>& answers = s["answers"].items;
  // Fatal, because the loop below indexes the three parities by answer number.
  ASSERT_EQ(answers.size(), 3U) << scan.out;
  const char* parities[] = {"N", "E", "O"};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i]["address"].number, 42);
    EXPECT_EQ(answers[i]["baud"].number, 2400);
    EXPECT_EQ(answers[i]["protocol"].text, "Alt.C.");
    EXPECT_TRUE(answers[i]["block_check"].boolean);
    EXPECT_EQ(answers[i]["parity"].text, parities[i]);
    // The address "42" in ASCII, the byte 06, and a last byte that is the sum of those three: 34 +
    // 32 + 06 = 6C in hexadecimal.
    EXPECT_EQ(answers[i]["received"]["hex"].text, "34 32 06 6C");
    // Only the first answer, with parity N, is marked for use.
    EXPECT_EQ(answers[i]["use"].boolean, i == 0);
  }
  // The other rates hear the answer garbled: noise, never a find.
  for (const JsonValue& noise : s["noise"].items) {
    // An empty noise list passes too; the loop only limits what noise may be reported.
    EXPECT_EQ(noise["address"].number, 42) << scan.out;
    EXPECT_NE(noise["baud"].number, 2400) << scan.out;
    EXPECT_EQ(noise["protocol"].text, "Alt.C.") << scan.out;
  }
  std::cout << "[ figures  ] 96 probes of 0.2 s: " << s["seconds"].number << " s\n";
}

TEST(ScanEndToEnd, AtTheWrongRateNothingIsFoundAndTheGarbledAnswerIsNoise) {
  const TemporaryDirectory directory;
  SimulatedController sim(directory.path(), kHiddenController);
  ASSERT_TRUE(sim.started());
  // Address 42 lies in the range and the protocol and block check match the controller, so the
  // rate is the only setting that is wrong.
  const ScanResult scan = runScan(
      directory.path(), sim.link().string(),
      {"--addresses", "40-44", "--protocol", "altc", "--block-check", "on", "--baud", "9600"});
  ASSERT_TRUE(scan.summary) << scan.out << scan.err;
  const JsonValue& s = *scan.summary;
  // A completed scan that finds nothing exits with 1, whereas a find exits with 0.
  EXPECT_EQ(scan.status, 1) << scan.out << scan.err;
  EXPECT_TRUE(s["answers"].items.empty()) << scan.out;
  // Five addresses are probed, but only 42 draws an answer, so there is a single noise entry.
  ASSERT_EQ(s["noise"].items.size(), 1U) << scan.out;
  const JsonValue& noise = s["noise"].items[0];
  EXPECT_EQ(noise["address"].number, 42);
  EXPECT_EQ(noise["baud"].number, 9600);
  EXPECT_NE(noise["received"]["hex"].text, "34 32 06 6C");
  EXPECT_FALSE(noise["received"]["hex"].text.empty());
  // The simulator's log shows that a proper answer did leave at 2400 baud, so the noise comes from
  // the rate mismatch.
  EXPECT_NE(sim.logLinesWith("tool at 9600 baud, heard as sent at 2400: 42<06>l"), 0);
}

}  // namespace
}  // namespace rs422::e2e
