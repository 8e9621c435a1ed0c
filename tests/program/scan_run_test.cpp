// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "protocol/block_check.hpp"
#include "scan/link_order.hpp"
#include "support/json_reader.hpp"
#include "support/memory_log.hpp"
#include "support/scan_program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::JsonValue;
using testing::ScanProgram;

// The address an initialization message is for, in either framing; empty for anything else.
std::string addressOf(const std::string& message) {
  // The carets are ordinary characters, so the prefix is four long: "^D^B07^E^Cb" gives "07".
  if (message.starts_with("^D^B")) return message.substr(4, 2);
  // The escaped backslash is one character, which makes this prefix two long and puts the address
  // at position 2.
  if (message.starts_with("*\\")) return message.substr(2, 2);
  return {};
}

std::string withCheck(std::string bytes) {
  // The check covers the whole string, control codes included: 34 32 06 gains 6C, the "l" that
  // ends the answers in the table below.
  return bytes + computeBlockCheck(bytes);
}

// A controller at `address` that answers only on the port opened with `portSettings`, in
// protocol 2 with the block check: its answer elsewhere would be another probe's.
testing::Controller controllerAt(ScanProgram& p, std::string address, std::string portSettings) {
  // The program is captured by reference and must outlive the controller; the address and the
  // settings are copied in.
  return [&p, address, portSettings](const std::string& message) {
    // Without the block check a protocol 2 message ends in a newline, so another last byte means
    // that the check is on. The prefix test comes first and keeps back() from being called on an
    // empty message.
    const bool framing = message.starts_with("*\\") && message.back() != '\n';
    // The last entry of openedWith is the setting in use, because the port is opened anew for each
    // link setting.
    if (addressOf(message) != address || !framing || p.port.openedWith.back() != portSettings) {
      // An empty list of arrivals is silence, which the scan neither lists as an answer nor as
      // noise.
      return std::vector<Arrival>{};
    }
    return std::vector<Arrival>{{0.012, withCheck(address + "\x06")}};
  };
}

// Link settings outside, addresses inside; the port opens once a setting, and each probe
// is the initialization message for its address in the setting's framing.
TEST(Scan, ProbesEveryLinkSettingInOrderOpeningThePortOnceForEach) {
  ScanProgram p;
  EXPECT_EQ(p.run({"--scan-links", "--addresses", "7,42", "--baud", "2400", "--protocol", "altc",
                   "--block-check", "on"}),
            1);
  // The expected order comes from the same function that the scan has for it, so this test checks
  // that the scan follows the order, not that the order itself is a good one.
  const std::vector<LinkSetting> order = scanLinkOrder({"2400", "N", 2, true});
  // Fatal checks, because the loop below indexes both lists by the length of the order.
  ASSERT_EQ(p.port.openedWith.size(), order.size());
  ASSERT_EQ(p.port.sent.size(), 2 * order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const LinkSetting& link = order[i];
    EXPECT_EQ(p.port.openedWith[i], "COM1:" + link.baudText + "," + link.parityLetter + "," +
                                        link.dataBitsText() + ",1,RS,LF");
    for (std::size_t a = 0; a < 2; ++a) {
      // The 7 from the command line goes out padded to two digits.
      const std::string address = a == 0 ? "07" : "42";
      std::string init =
          link.protocolNumber == 1 ? "^D^B" + address + "^E" : "*\\" + address + "?CR";
      if (link.protocolNumber == 1) {
        // The right side is built before the assignment, so the check is computed over "^D^B07^E"
        // and leaves out the ^C that stands in front of it. Without the check the message ends in
        // ^Cb.
        init = link.blockCheck ? "^D^B" + address + "^E^C" + computeBlockCheck(init) : init + "^Cb";
      } else {
        // In protocol 2 the check takes the place of the newline; the two do not occur together.
        init += link.blockCheck ? computeBlockCheck(init) : "\n";
      }
      // Addresses vary fastest: with two of them, setting 1 has its probes at positions 2 and 3.
      EXPECT_EQ(p.port.sent[2 * i + a], init) << i << " " << address;
    }
  }
  EXPECT_EQ(p.port.closeCount, static_cast<int>(order.size()));
  // A prefix test on the error output. The estimate is 2 times 48 probes at 0.5 s each, which
  // makes 48 s.
  EXPECT_EQ(p.err.rfind("rs422test: scanning 2 addresses at 48 link settings: 96 probes of 0.5 s, "
                        "0:00:48 when none answers\n",
                        0),
            0U)
      << p.err;
  // Every probe waited just over its 0.5 s: silence costs no more than the probe wait.
  EXPECT_NEAR(p.clock.now() - 36000.0, 96 * 0.5, 96 * 0.01);
}

TEST(Scan, WithoutAddressesScansOneToNinetyNineOrWithLinksTheGivenAddress) {
  ScanProgram all;
  // Status 1 means that the scan ran through but found no answer.
  EXPECT_EQ(all.run({}), 1);
  ASSERT_EQ(all.port.sent.size(), 99U);
  EXPECT_EQ(all.port.sent.front(), "^D^B01^E^Cb");
  EXPECT_EQ(all.port.sent.back(), "^D^B99^E^Cb");
  // One entry for 99 probes: a new address alone does not reopen the port.
  EXPECT_EQ(all.port.openedWith, std::vector<std::string>{"COM1:9600,N,8,1,RS,LF"});

  ScanProgram links;
  // With --scan-links and no --addresses, the single --address is scanned, which gives one probe
  // for each of the 48 settings.
  EXPECT_EQ(links.run({"--scan-links", "--address", "42"}), 1);
  EXPECT_EQ(links.port.sent.size(), 48U);
  for (const std::string& sent : links.port.sent) EXPECT_EQ(addressOf(sent), "42") << sent;
}

// The table: each answer with its settings, bytes and time, the first of an address marked;
// the noise apart, with its bytes; silence nowhere.
TEST(Scan, TheTableListsEveryAnswerMarksTheOneToUseAndShowsTheNoise) {
  ScanProgram p;
  p.port.controller = [&p](const std::string& message) {
    const std::string& port = p.port.openedWith.back();
    // The comma ends the baud and leaves the parity open, so the controller answers at N, E and O
    // alike, which gives the three rows in the table.
    if (addressOf(message) == "42" && port.starts_with("COM1:2400,") &&
        message.starts_with("*\\") && message.back() != '\n') {
      return std::vector<Arrival>{{0.012, withCheck("42\x06")}};
    }
    if (addressOf(message) == "42" && port.starts_with("COM1:9600,N") &&
        message.starts_with("*\\")) {
      // The length is given because the last byte is zero; without it the string would end after
      // two bytes.
      return std::vector<Arrival>{{0.004, std::string("\xF8\x80\x00", 3)}};
    }
    return std::vector<Arrival>{};
  };
  EXPECT_EQ(p.run({"--scan-links", "--addresses", "41-42", "--probe-wait", "0.2"}), 0);
  // The output is compared in pieces, since the elapsed time that follows "in " is not pinned down
  // here.
  const std::string expected =
      "rs422test scan: completed\n"
      "Probes:            96 of 96 in ";
  EXPECT_EQ(p.out.substr(0, expected.size()), expected) << p.out;
  const std::string tables =
      "Started:           2026-12-22T10:00:00.000000+00:00\n"
      "Port:              COM1 on /dev/ttyS0\n"
      "Plan:              2 addresses at 48 link settings\n"
      "Answers:           3\n"
      "Noise:             2, no find\n"
      "\n"
      "Answers\n"
      "  address  port settings          protocol  block check     response  answer\n"
      "  42       COM1:2400,N,8,1,RS,LF  Alt.C.    on             12.000 ms  42<06>l  <- use\n"
      "  42       COM1:2400,E,7,1,RS,LF  Alt.C.    on             12.000 ms  42<06>l\n"
      "  42       COM1:2400,O,7,1,RS,LF  Alt.C.    on             12.000 ms  42<06>l\n"
      "\n"
      "Noise\n"
      "  address  port settings          protocol  block check     response  bytes\n"
      "  42       COM1:9600,N,8,1,RS,LF  Alt.C.    off             4.000 ms  <F8><80><00>\n"
      "  42       COM1:9600,N,8,1,RS,LF  Alt.C.    on              4.000 ms  <F8><80><00>\n";
  EXPECT_NE(p.out.find(", 0.2 s each\n" + tables), std::string::npos) << p.out;
  // Compared from the end as well, so that nothing may follow the noise table.
  EXPECT_EQ(p.out.substr(p.out.size() - tables.size()), tables) << p.out;

  ScanProgram json;
  json.port.controller = controllerAt(json, "42", "COM1:2400,N,8,1,RS,LF");
  // The given baud does not narrow the plan, which stays at 48 settings.
  EXPECT_EQ(json.run({"--scan-links", "--addresses", "42", "--baud", "2400", "--json"}), 0);
  const JsonValue s = json.summary();
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(s["status"].number, 0);
  EXPECT_EQ(s["started"].text, "2026-12-22T10:00:00.000000+00:00");
  EXPECT_EQ(s["planned"].number, 48);
  EXPECT_EQ(s["probes"].number, 48);
  // Fatal, because the element is read right below.
  ASSERT_EQ(s["answers"].items.size(), 1U);
  const JsonValue& answer = s["answers"].items[0];
  EXPECT_EQ(answer["address"].number, 42);
  EXPECT_EQ(answer["baud"].number, 2400);
  EXPECT_EQ(answer["parity"].text, "N");
  EXPECT_EQ(answer["data_bits"].number, 8);
  EXPECT_EQ(answer["protocol"].text, "Alt.C.");
  EXPECT_TRUE(answer["block_check"].boolean);
  EXPECT_TRUE(answer["use"].boolean);
  EXPECT_EQ(answer["received"]["hex"].text, "34 32 06 6C");
  // The 0.012 s of the scripted reply, in microseconds.
  EXPECT_EQ(answer["response_us"].number, 12000);
  EXPECT_TRUE(s["noise"].items.empty());
}

TEST(Scan, FirstStopsAtTheFirstAnswer) {
  ScanProgram p;
  p.port.controller = [](const std::string& message) {
    const std::string address = addressOf(message);
    // Addresses 5 and 9 would both answer, so a scan that went on past the first find would list
    // two.
    if (address != "05" && address != "09") return std::vector<Arrival>{};
    return std::vector<Arrival>{{0.01, ":" + address}};
  };
  EXPECT_EQ(p.run({"--first", "--json"}), 0);
  const JsonValue s = p.summary();
  EXPECT_EQ(s["outcome"].text, "first-answer");
  // Addresses 1 to 5, the answering one included.
  EXPECT_EQ(s["probes"].number, 5);
  ASSERT_EQ(s["answers"].items.size(), 1U);
  EXPECT_EQ(s["answers"].items[0]["address"].number, 5);
  EXPECT_EQ(p.port.sent.size(), 5U);
  EXPECT_FALSE(p.port.isOpen());
}

// Bytes that come between two probes are the one before's: the next probe drops them, so
// that an answer to address 2 waiting before its probe is no answer of 2.
TEST(Scan, BytesWaitingBeforeAProbeAreDropped) {
  ScanProgram p;
  // Asked before every probe: the moment between two of them.
  p.stopSignal = [&p] {
    // One message sent means that probe 1 is over and probe 2 is next. The bytes are due at once
    // and would pass for a right answer from address 2.
    if (p.port.sent.size() == 1) p.port.inject(0.0, ":02");
    // Zero means that no signal has come, so the scan goes on.
    return 0;
  };
  EXPECT_EQ(p.run({"--addresses", "1-3", "--json"}), 1);
  const JsonValue s = p.summary();
  EXPECT_TRUE(s["answers"].items.empty()) << p.out;
  // Dropped bytes leave no trace: they are not charged to address 1 as noise either.
  EXPECT_TRUE(s["noise"].items.empty()) << p.out;
  EXPECT_EQ(s["probes"].number, 3);
}

// What is not the answer for the address and framing probed is noise: another address's
// answer, the other protocol's, an answer without its block check, an error reply.
TEST(Scan, OnlyTheInitializationAnswerForTheAddressProbedIsAFind) {
  // The trailing blank and the doubled ":07:07" show that the whole reply has to match, not just
  // its beginning.
  const struct {
    std::vector<std::string> settings;
    std::string reply;
    bool answer;
  } cases[] = {
      {{}, ":07", true},
      {{}, ":08", false},
      {{}, "07\x06", false},
      {{}, ":07 ", false},
      {{}, ":07:07", false},
      {{"--block-check", "on"}, ":07", false},
      {{"--block-check", "on"}, withCheck(":07"), true},
      {{"--protocol", "altc"}, "07\x06", true},
      {{"--protocol", "altc"}, "0715\x15", false},
  };
  for (const auto& c : cases) {
    ScanProgram p;
    p.port.controller = [&c](const std::string&) { return std::vector<Arrival>{{0.01, c.reply}}; };
    std::vector<std::string> arguments{"--addresses", "7", "--json"};
    arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
    // Noise does not count as a find, so a scan that heard nothing else ends with status 1.
    EXPECT_EQ(p.run(arguments), c.answer ? 0 : 1) << c.reply;
    const JsonValue s = p.summary();
    EXPECT_EQ(s["answers"].items.size(), c.answer ? 1U : 0U) << c.reply;
    // With one probe, the reply must land in exactly one of the two lists.
    EXPECT_EQ(s["noise"].items.size(), c.answer ? 0U : 1U) << c.reply;
  }
}

// As in a batch run: a device I/O error is counted and the read performed again, so the
// answer still counts; an overflow loses the probe in flight, which shows as noise; neither
// closes the port nor ends the scan.
TEST(Scan, AnIoErrorIsCountedAndReadAgainAndAnOverflowMakesItsProbeNoise) {
  ScanProgram p;
  p.port.controller = [&p](const std::string& message) {
    const std::string address = addressOf(message);
    // Set as the probe for address 2 goes out, so the errors strike while its reply is being read.
    if (address == "02") p.port.pendingIoErrors = 2;
    if (address == "02" || address == "03") return std::vector<Arrival>{{0.01, ":" + address}};
    // More than the receive queue of 512 bytes holds, so this probe overflows.
    if (address == "04") return std::vector<Arrival>{{0.01, std::string(600, 'Z')}};
    return std::vector<Arrival>{};
  };
  testing::MemoryLog log;
  p.recorder.add(log.log);
  EXPECT_EQ(p.run({"--addresses", "1-4", "--json"}), 0);
  const JsonValue s = p.summary();
  EXPECT_EQ(s["outcome"].text, "completed");
  EXPECT_EQ(s["probes"].number, 4);
  EXPECT_EQ(s["io_errors"].number, 2);
  ASSERT_EQ(s["answers"].items.size(), 2U);
  EXPECT_EQ(s["answers"].items[0]["address"].number, 2);
  ASSERT_EQ(s["noise"].items.size(), 1U);
  EXPECT_EQ(s["noise"].items[0]["address"].number, 4);
  // The single close comes at the end of the scan; none of the three failures caused one.
  EXPECT_EQ(p.port.closeCount, 1);
  const std::vector<JsonValue> failures = log.records("failure");
  // Two I/O errors and one overflow. The overflow is last because address 4 is probed after
  // address 2.
  ASSERT_EQ(failures.size(), 3U);
  for (const JsonValue& failure : failures) EXPECT_FALSE(failure["closes_link"].boolean);
  EXPECT_EQ(failures[2]["number"].number, 69);
}

TEST(Scan, APortThatCannotOpenEndsTheScanWithStatus3) {
  ScanProgram p;
  p.port.openFailure = Failure::deviceUnavailable;
  p.port.failureDevice = "/dev/ttyUSB0";
  p.port.failureReason = "No such file or directory";
  // Status 3 sets a failed link apart from a scan that found nothing, which gives 1.
  EXPECT_EQ(p.run({"--scan-links", "--json"}), 3);
  // Further settings were planned, but the first failed open ends the scan without trying them.
  EXPECT_EQ(p.port.openedWith.size(), 1U);
  EXPECT_NE(p.err.find("rs422test: link failed: "), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("(68): /dev/ttyUSB0: No such file or directory after 0 probes\n"),
            std::string::npos)
      << p.err;
  EXPECT_EQ(p.summary()["link_failure"]["number"].number, 68);
}

TEST(Scan, ASignalEndsItAfterTheProbeInFlight) {
  ScanProgram p;
  int probes = 0;
  p.port.controller = [&probes](const std::string&) {
    ++probes;
    return std::vector<Arrival>{};
  };
  // The signal shows up once the third probe has been sent. That probe is still finished and
  // counted, and no fourth goes out.
  p.stopSignal = [&probes] { return probes >= 3 ? 15 : 0; };
  // The usual shell convention for an end by signal: 128 plus its number, here 143.
  EXPECT_EQ(p.run({"--json"}), 128 + 15);
  EXPECT_EQ(p.port.sent.size(), 3U);
  EXPECT_EQ(p.summary()["outcome"].text, "stopped");
  EXPECT_NE(p.err.find("rs422test: stopped by signal 15 after 3 probes\n"), std::string::npos);
}

// On a terminal: the line redrawn over itself after every probe, blanked at the end.
TEST(Scan, TheProgressLineRedrawsOverItselfOnATerminalOnly) {
  // The longest plan's line fits 80 columns.
  {
    ScanProgram longest;
    longest.progress = true;
    EXPECT_EQ(longest.run({"--scan-links", "--addresses", "1-99", "--probe-wait", "0.01"}), 1);
    std::size_t widest = 0;
    // Walks from one carriage return to the next; the increment steps past the one just found, or
    // the search would find it again.
    for (std::size_t at = 0; (at = longest.err.find('\r', at)) != std::string::npos; ++at) {
      const std::size_t end = longest.err.find('\r', at + 1);
      // Counts the characters between two returns: in "\rabc\r" they stand at 0 and 4, which gives
      // 3. The last piece runs to the end of the output.
      widest = std::max(widest, (end == std::string::npos ? longest.err.size() : end) - at - 1);
    }
    // One less than the 80 columns, so that the cursor does not reach the edge and wrap.
    EXPECT_LE(widest, 79U);
  }
  for (const bool terminal : {true, false}) {
    ScanProgram p;
    p.progress = terminal;
    p.port.controller = [](const std::string& message) {
      if (addressOf(message) != "02") return std::vector<Arrival>{};
      return std::vector<Arrival>{{0.01, ":02"}};
    };
    EXPECT_EQ(p.run({"--addresses", "1-3", "--scan-links"}), 0);
    const std::string err = p.err.substr(p.err.find('\n') + 1);  // after the plan's line
    if (!terminal) {
      EXPECT_EQ(err, "");
      continue;
    }
    // Three addresses at 48 settings make 144 probes. After the first, 143 remain at 0.5 s each,
    // 71.5 s, shown as 0:01:12.
    EXPECT_EQ(err.rfind("\r1/144  9600,N,8 ASCII  address 01  found 0  noise 0  0:01:12 left", 0),
              0U)
        << err;
    EXPECT_NE(err.find("\r2/144  9600,N,8 ASCII  address 02  found 1  noise 0  "),
              std::string::npos)
        << err;
    // Address 2 sends ":02" at all 48 settings. That is the right answer in plain ASCII framing
    // without the check, which 12 of them use; at the other 36 it is noise.
    EXPECT_NE(err.find("\r144/144  1200,O,7 Alt.C. check  address 03  found 12  noise 36  0:00:00 "
                       "left"),
              std::string::npos)
        << err;
    // Ending on a return leaves the cursor at the start of the blanked line, ready for what is
    // printed next.
    EXPECT_EQ(err.back(), '\r');
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
}

TEST(Scan, EveryProbeIsLogged) {
  ScanProgram p;
  testing::MemoryLog log;
  p.recorder.add(log.log);
  p.port.controller = [](const std::string& message) {
    if (addressOf(message) == "02") return std::vector<Arrival>{{0.01, ":02"}};
    if (addressOf(message) == "03") return std::vector<Arrival>{{0.01, "??"}};
    return std::vector<Arrival>{};
  };
  EXPECT_EQ(p.run({"--addresses", "1-3"}), 0);
  const std::vector<JsonValue> records = log.records();
  // Silence is logged too, so there is one record for each address and no other kind of record.
  ASSERT_EQ(records.size(), 3U);
  // In the order of the addresses: 1 is silent, 2 answers and 3 sends bytes that are no answer.
  const char* findings[] = {"silent", "answer", "noise"};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]["event"].text, "probe");
    EXPECT_EQ(records[i]["port"].text, "COM1:9600,N,8,1,RS,LF");
    EXPECT_EQ(records[i]["address"].number, static_cast<double>(i + 1));
    EXPECT_EQ(records[i]["finding"].text, findings[i]);
  }
}

TEST(Scan, TheCommandLineRefusesWhatAScanCannotTake) {
  // Covers values out of range, a range that runs downwards, a wait with four decimals, and
  // options that belong to other ways of running.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--addresses", "0"}, "--addresses 0: 0: not an address from 1 to 99 or a range of them"},
      {{"--addresses", "9-2"}, "--addresses 9-2: 9-2: a range runs upwards"},
      {{"--probe-wait", "0"},
       "--probe-wait 0: not seconds above 0 and up to the 2 s reply limit, at most 3 decimals"},
      {{"--probe-wait", "2.5"},
       "--probe-wait 2.5: not seconds above 0 and up to the 2 s reply limit, at most 3 decimals"},
      {{"--probe-wait", "0.0005"},
       "--probe-wait 0.0005: not seconds above 0 and up to the 2 s reply limit, at most 3 "
       "decimals"},
      {{"--batch"}, "--scan: not with --batch"},
      {{"--list"}, "--list: not with --scan"},
      {{"--mode", "repeat"}, "--mode: the form's setting; --scan sends initializations only"},
      {{"--count", "5"}, "--count: only with --batch"},
      {{"--junit", "r.xml"}, "--junit: only with --batch"},
  };
  for (const auto& c : cases) {
    ScanProgram p;
    // Status 2 is for a refused command line. The error is the only output on that stream, and the
    // port is not touched.
    EXPECT_EQ(p.run(c.arguments), 2) << c.error;
    EXPECT_EQ(p.err, std::string(c.error) + "\n");
    EXPECT_TRUE(p.port.openedWith.empty());
  }
  for (const char* flag : {"--addresses", "--probe-wait"}) {
    // These go to the parser directly, since ScanProgram scans even without arguments. The value 1
    // suits both flags, so the absent --scan is what gets refused.
    const ParsedCommandLine parsed = parseCommandLine({flag, "1"});
    EXPECT_EQ(parsed.error, std::string(flag) + ": only with --scan");
  }
  EXPECT_EQ(parseCommandLine({"--first"}).error, "--first: only with --scan");
  EXPECT_EQ(parseCommandLine({"--scan-links"}).error, "--scan-links: only with --scan");
  ScanProgram fine;
  // The upper limit itself is accepted: 2 passes where 2.5 is refused above.
  EXPECT_EQ(fine.run({"--probe-wait", "2", "--addresses", "1", "--quiet"}), 1);
  // The simulated clock starts at 36000 s, which is 10:00:00, so the one silent probe took its
  // full 2 s.
  EXPECT_NEAR(fine.clock.now() - 36000.0, 2.0, 0.01);
}

}  // namespace
}  // namespace rs422
