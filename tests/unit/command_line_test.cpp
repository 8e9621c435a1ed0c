// SPDX-License-Identifier: MIT
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "project_version.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

using Arguments = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// The settings of a session, and the messages built from them, by name.
Fields fieldsOf(const SessionState& s) {
  // Parity is joined with the data bits and the command letter with its mnemonic, so that a
  // companion value which failed to follow its setting shows up as a mismatch. Even parity, for
  // instance, has to read "E/7" and not just "E". With the whole session in one map, a single
  // comparison also catches a setting that changed when it should not have.
  return {{"port", s.portName + "/" + s.portDevice},
          {"baud", s.baudText},
          {"parity", s.parityLetter + "/" + s.dataBitsText},
          {"protocol", std::to_string(s.protocolNumber)},
          {"block-check", std::to_string(s.blockCheckOn)},
          {"address", s.addressText},
          {"command", s.commandLetter + "/" + s.mnemonic},
          {"value", s.dataValueText},
          {"mode", s.modeText},
          {"expect", s.expectedData + "|" + s.expectedReply}};
}

// Takes the same route as a real start: the arguments are parsed and the resulting settings are
// applied to a fresh session. The error pointer is written without a check, so it must not be
// null. The session is started even when parsing reported an error, so the fields mean something
// only once the caller has looked at the error as well.
Fields startFields(const Arguments& arguments, std::string* error) {
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  *error = parsed.error;
  // A new session for each call keeps the settings of one table row from leaking into the next.
  SessionState session;
  startSession(parsed.commandLine.settings, session);
  return fieldsOf(session);
}

// Each row lists only the fields that should differ from a start without arguments. Rows with an
// empty list name a value that is already the start value, such as com1, parity N, ascii, read or
// single. The rows also pin normalisation: address 7 becomes 07, while " +5" loses its space and
// keeps its sign. Expected data is put in capitals and built into the reply, so abc gives
// ":01WHABC" from address 01 and mnemonic WH. With altc and address 12 the reply has no colon and
// ends in byte 0x06.
TEST(CommandLine, EveryStartSettingTakesTheFormsValuesAndSetsItsCompanions) {
  const struct {
    Arguments arguments;
    Fields changed;  // every other field keeps its start value
  } cases[] = {
      {{}, {}},
      {{"--port", "com3"}, {{"port", "com3/COM3"}}},
      {{"--port=COM4"}, {{"port", "com4/COM4"}}},
      {{"--port", "com1"}, {}},
      {{"--baud", "1200"}, {{"baud", "1200"}}},
      {{"--baud", "4800"}, {{"baud", "4800"}}},
      {{"--parity", "E"}, {{"parity", "E/7"}}},
      {{"--parity", "o"}, {{"parity", "O/7"}}},
      {{"--parity", "N"}, {}},
      {{"--protocol", "altc"}, {{"protocol", "2"}}},
      {{"--protocol", "ASCII"}, {}},
      {{"--block-check", "on"}, {{"block-check", "1"}}},
      {{"--block-check", "off"}, {}},
      {{"--address", "7"}, {{"address", "07"}}},
      {{"--address", "1A"}, {{"address", "1A"}}},
      {{"--address", " +5"}, {{"address", "+5"}}},
      {{"--address", "99"}, {{"address", "99"}}},
      {{"--command", "write"}, {{"command", "W/SP"}}},
      {{"--command", "read"}, {}},
      {{"--command", "write", "--mnemonic", "am"}, {{"command", "W/AM"}}},
      {{"--mnemonic", "OP"}, {{"command", "R/OP"}}},
      {{"--value", "0"}, {}},
      {{"--value", "99999"}, {{"value", "99999"}}},
      {{"--value", "-5"}, {{"value", "-5"}}},
      {{"--value", "1E4"}, {{"value", "1E4"}}},
      {{"--value", "\"12\""}, {{"value", "12"}}},
      {{"--mode", "repeat"}, {{"mode", "Repeat"}}},
      {{"--mode", "Single"}, {}},
      {{"--expect", "abc"}, {{"expect", "ABC|:01WHABC"}}},
      {{"--expect", "12345678"}, {{"expect", "12345678|:01WH12345678"}}},
      {{"--expect", ""}, {{"expect", "|:01WH"}}},
      {{"--protocol", "altc", "--address", "12", "--expect", "7k2t"},
       {{"protocol", "2"}, {"address", "12"}, {"expect", "7K2T|12WH7K2T\x06"}}},
      {{"--baud", "1200", "--baud", "2400"}, {{"baud", "2400"}}},  // the last one wins
  };
  std::string error;
  // The baseline is taken from the code under test and not written out here, so a changed start
  // value is noticed only through the rows that expect no change.
  const Fields start = startFields({}, &error);
  for (const auto& c : cases) {
    // The row without arguments has no first element to index, hence the placeholder. Rows that
    // share their first option also share this label, so the printed maps are needed to tell them
    // apart.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    Fields want = start;
    // Lays the row's differences over the copied baseline. A field name that fieldsOf does not
    // produce would be inserted as a new key, so a misspelling in the table makes the comparison
    // fail instead of passing unnoticed.
    for (const auto& [field, value] : c.changed) want[field] = value;
    // This call must come before the check of error, because startFields overwrites that string
    // each time. Swapping the two lines would test the message of the previous row.
    EXPECT_EQ(startFields(c.arguments, &error), want) << shown;
    EXPECT_EQ(error, "") << shown;
  }
}

// The whole message is compared, so wording and punctuation are part of the contract. Length is
// judged before the number: address 007 is refused for its three characters, although its value
// would be in range. An empty value is echoed as two quotes, and one with spaces is put in quotes.
// Control bytes turn into question marks, 0x9B among them, while 0xFE is kept. The count limit is
// the largest signed 64-bit integer, and the row one above it shows that the overflow is reported
// and not wrapped.
TEST(CommandLine, ARefusedArgumentIsOneLineNamingItAndTheReason) {
  const struct {
    Arguments arguments;
    // The complete text expected, without a line end. Since it holds both the argument and the
    // reason, it also identifies the row when a check fails.
    const char* line;
  } cases[] = {
      {{"--port", "com5"}, "--port com5: not one of com1, com2, com3, com4"},
      {{"--baud", "9601"}, "--baud 9601: not one of 1200, 2400, 4800, 9600"},
      {{"--baud", "19200"}, "--baud 19200: not one of 1200, 2400, 4800, 9600"},
      {{"--parity", "M"}, "--parity M: not one of N, O, E"},
      {{"--protocol", "2"}, "--protocol 2: not one of ascii, altc"},
      {{"--block-check", "yes"}, "--block-check yes: not one of on, off"},
      {{"--address", "100"}, "--address 100: more than 2 characters"},
      {{"--address", "007"}, "--address 007: more than 2 characters"},
      {{"--address", "0"}, "--address 0: not a number from 1 to 99"},
      {{"--address", "-3"}, "--address -3: not a number from 1 to 99"},
      {{"--address", "AB"}, "--address AB: not a number from 1 to 99"},
      {{"--address", ""}, "--address \"\": not a number from 1 to 99"},
      {{"--address", "1,2"},
       "--address 1,2: the entry takes no comma outside quotes nor text after them"},
      {{"--command", "change"}, "--command change: not one of read, write"},
      {{"--mnemonic", "MM"}, "--mnemonic MM: not a mnemonic of read (WH, IS, PV, SP, OP)"},
      {{"--command", "write", "--mnemonic", "WH"},
       "--mnemonic WH: not a mnemonic of write (SP, OP, MM, AM)"},
      {{"--value", "00"}, "--value 00: neither 0 nor a number other than 0 and not above 99999"},
      {{"--value", "0.0"}, "--value 0.0: neither 0 nor a number other than 0 and not above 99999"},
      {{"--value", "abc"}, "--value abc: neither 0 nor a number other than 0 and not above 99999"},
      {{"--value", "123456"}, "--value 123456: more than 5 characters"},
      {{"--value", "-12345"}, "--value -12345: more than 5 characters"},
      {{"--mode", "burst"}, "--mode burst: not one of single, repeat"},
      {{"--expect", "ABCDEFGHI"}, "--expect ABCDEFGHI: more than 8 characters"},
      {{"--expect", "A B\tC D E"}, "--expect \"A B?C D E\": more than 8 characters"},
      {{"--frobnicate"}, "--frobnicate: unknown option"},
      {{"--frob=1"}, "--frob: unknown option"},
      {{"-x"}, "-x: unknown option"},
      {{"/dev/ttyUSB0", "extra"}, "extra: unexpected argument"},
      // Control codes from an argument would break the line or act on the terminal.
      {{"/dev/ttyUSB0", "AE\x0b\xfe\n--"}, "AE?\xfe?--: unexpected argument"},
      {{"--fr\x1b[2J"}, "--fr?[2J: unknown option"},
      {{"--baud"}, "--baud: wants a value"},
      {{"--log"}, "--log: wants a value"},
      {{"--list=yes"}, "--list: takes no value"},
      {{"--com2", ""}, "--com2: wants a device path"},
      {{"--log", ""}, "--log: wants a file name"},
      {{"/dev/ttyUSB0", "--com1", "/dev/ttyUSB1"},
       "DEVICE and --com1 both name the device of COM1"},
      {{"--config", "/nonexistent/bench.ini"},
       "--config /nonexistent/bench.ini: No such file or directory"},
      {{"--config", "/"}, "--config /: Is a directory"},
      {{"--count", "5"}, "--count: only with --batch"},
      {{"--min-pass-rate", "90"}, "--min-pass-rate: only with --batch"},
      {{"--json"}, "--json: only with --batch"},
      {{"--junit", "report.xml"}, "--junit: only with --batch"},
      {{"--quiet"}, "--quiet: only with --batch"},
      {{"--batch=yes"}, "--batch: takes no value"},
      {{"--batch", "--list"}, "--list: not with --batch"},
      {{"--list", "/dev/foo"}, "--list /dev/foo: --list opens no device and takes none"},
      {{"/dev/tty\x1B[2J", "extra\x9B"}, "extra?: unexpected argument"},
      {{"--batch", "--mode", "repeat"},
       "--mode: the form's setting; --batch runs the repeated exchange"},
      {{"--batch", "--count", "0"}, "--count 0: not a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--count", "9223372036854775808"},
       "--count 9223372036854775808: not a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--count", "99999999999999999999999"},
       "--count 99999999999999999999999: not a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--count", "1e3"},
       "--count 1e3: not a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--count", "+5"},
       "--count +5: not a whole number from 1 to 9223372036854775807"},
      {{"--batch", "--min-pass-rate", "100.5"},
       "--min-pass-rate 100.5: not a number from 0 to 100 with at most 6 decimals"},
      {{"--batch", "--min-pass-rate", "99.1234567"},
       "--min-pass-rate 99.1234567: not a number from 0 to 100 with at most 6 decimals"},
      {{"--batch", "--min-pass-rate", "95%"},
       "--min-pass-rate 95%: not a number from 0 to 100 with at most 6 decimals"},
      {{"--batch", "--min-pass-rate", ".5"},
       "--min-pass-rate .5: not a number from 0 to 100 with at most 6 decimals"},
      {{"--batch", "--junit", ""}, "--junit: wants a file name"},
      {{"--batch", "--count"}, "--count: wants a value"},
  };
  for (const auto& c : cases) {
    // The second parameter is left at its default here, which is the setting that gives plain dots
    // when a value is cut.
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.error, c.line);
  }
  // A long value echoed is cut, with the locale's ellipsis.
  const Arguments longCount{"--batch", "--count", std::string(90, '9')};
  // Held apart because both checks below end in the same reason; only the cut in front of it
  // differs.
  const std::string why = ": not a whole number from 1 to 9223372036854775807";
  // Ninety nines are far above the limit, so the value is refused and echoed. The echo keeps the
  // first 80 characters and adds three dots, while the reason after it stays whole.
  EXPECT_EQ(parseCommandLine(longCount).error, "--count " + std::string(80, '9') + "..." + why);
  // With the flag set, the cut is marked by the single ellipsis character, written here as its
  // three UTF-8 bytes. The number of digits kept remains 80.
  EXPECT_EQ(parseCommandLine(longCount, true).error,
            "--count " + std::string(80, '9') + "\xE2\x80\xA6" + why);
}

// An action is chosen without any message. Help takes precedence over what follows it: "-h --baud
// 1" shows the help although baud 1 would be refused by itself, and "--batch --help" shows it as
// well instead of starting a run.
TEST(CommandLine, HelpVersionAndListAreActions) {
  const struct {
    Arguments arguments;
    ProgramAction action;
  } cases[] = {
      {{}, ProgramAction::runForm},
      {{"--help"}, ProgramAction::showHelp},
      {{"-h", "--baud", "1"}, ProgramAction::showHelp},
      {{"--version"}, ProgramAction::showVersion},
      {{"--list"}, ProgramAction::listDevices},
      {{"--batch"}, ProgramAction::runBatch},
      {{"--batch", "--help"}, ProgramAction::showHelp},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.error, "");
    // The label is only the number of arguments, so rows of equal length look alike in a failure;
    // the printed action values help to tell them apart.
    EXPECT_EQ(parsed.commandLine.action, c.action) << c.arguments.size();
  }
  EXPECT_EQ(versionLine(), "rs422test " + std::string(kProjectVersion));
  const std::string help = commandLineHelp();
  // Only the presence of each word is checked, not its place or description, so the help text can
  // be reworded freely as long as these names stay in it.
  for (const char* option :
       {"--help",        "--version",  "--list",    "DEVICE",          "--com1",   "--com4",
        "--config",      "--log",      "--port",    "--baud",          "--parity", "--protocol",
        "--block-check", "--address",  "--command", "--mnemonic",      "--value",  "--mode",
        "--expect",      "--batch",    "--count",   "--min-pass-rate", "--json",   "--junit",
        "--quiet",       "Exit status"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// The pass rate is kept twice: as a whole number of millionths, which holds six decimals exactly,
// and as text for display. So 99.5 becomes 99,500,000 and 33.333333 becomes 33,333,333. The text
// is tidied, with "099.50" turning into "99.5" and "100.000000" into "100". Without options a job
// makes 1 exchange and demands 100 percent.
TEST(CommandLine, BatchOptionsMakeTheJob) {
  const struct {
    Arguments arguments;
    // Unsigned 64 bits wide, though the largest count accepted is the signed maximum, which one of
    // the rows uses in the --count=VALUE form.
    std::uint64_t count;
    std::uint64_t millionths;
    std::string minimum;
  } cases[] = {
      {{"--batch"}, 1, 100'000'000, "100"},
      {{"--batch", "--count", "30001"}, 30001, 100'000'000, "100"},
      {{"--batch", "--count=9223372036854775807"},
       9'223'372'036'854'775'807ULL,
       100'000'000,
       "100"},
      {{"--batch", "--min-pass-rate", "99.5"}, 1, 99'500'000, "99.5"},
      {{"--batch", "--min-pass-rate", "099.50"}, 1, 99'500'000, "99.5"},
      {{"--batch", "--min-pass-rate", "0"}, 1, 0, "0"},
      {{"--batch", "--min-pass-rate", "100.000000"}, 1, 100'000'000, "100"},
      {{"--batch", "--min-pass-rate", "33.333333"}, 1, 33'333'333, "33.333333"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    // Stops the test at the first refused row, as the job's values say nothing about an argument
    // that was not accepted. The last argument serves as label because the first is --batch in
    // each row.
    ASSERT_EQ(parsed.error, "") << c.arguments.back();
    const BatchJob& job = parsed.commandLine.batch;
    EXPECT_EQ(job.count, c.count) << c.arguments.back();
    EXPECT_EQ(job.minimum.millionths, c.millionths) << c.arguments.back();
    EXPECT_EQ(job.minimum.text, c.minimum) << c.arguments.back();
  }
  // Mixes flags, an option with a file name, a session setting and a bare device, to show that a
  // batch run takes them together and that the device may come last.
  const ParsedCommandLine outputs = parseCommandLine(
      {"--batch", "--json", "--quiet", "--junit", "out.xml", "--baud", "1200", "/dev/ttyUSB0"});
  ASSERT_EQ(outputs.error, "");
  EXPECT_TRUE(outputs.commandLine.batch.json);
  EXPECT_TRUE(outputs.commandLine.batch.quiet);
  EXPECT_EQ(outputs.commandLine.batch.junitPath, "out.xml");
  // Index 0 belongs to COM1, the port that a bare device argument names.
  EXPECT_EQ(outputs.commandLine.portDevices[0], "/dev/ttyUSB0");
  // The setting is dereferenced without a check of its own; it is present because --baud is among
  // the arguments above.
  EXPECT_EQ(outputs.commandLine.settings.baud->text, "1200");
}

// A temporary file, removed at the end.
class TemporaryFile {
 public:
  // The path is built from directory_, which works only because that member is declared first and
  // so is constructed first, whatever order an initialiser list shows.
  explicit TemporaryFile(const std::string& text)
      : path_((directory_.path() / "settings.ini").string()) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it. Binary mode writes line ends and other bytes just as the
    // test gives them.
    std::ofstream(path_, std::ios::binary) << text;
  }
  // Returns a reference into this object, so the object has to outlive each use of the path.
  const std::string& path() const { return path_; }

 private:
  // Keep this above path_. Members are constructed in the order of their declaration, and path_ is
  // computed from the directory's path.
  testing::TemporaryDirectory directory_{"rs422cli"};
  std::string path_;
};

// Each port is resolved separately through four steps: command line, config file, environment,
// then a built-in /dev/ttyS name. With the file given, COM2 comes from the file although the
// environment has it too, COM1 falls through to the environment, and COM4 reaches /dev/ttyS3. COM3
// is set but empty in the environment, which counts as not set, so without the file it becomes
// /dev/ttyS2.
TEST(CommandLine, DevicesComeFromTheCommandLineThenTheFileThenTheEnvironment) {
  const std::map<std::string, std::string> environment{
      {"RS422_COM1", "/dev/env1"}, {"RS422_COM2", "/dev/env2"}, {"RS422_COM3", ""}};
  // Stands in for the process environment, so the result does not depend on the machine that runs
  // the test. The return type is spelled out because the two return statements have different
  // types. An unknown name gives nullopt, whereas an empty variable gives an empty string, and the
  // test needs both.
  const EnvironmentLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  // Names only COM2 and COM3, leaving the other two ports to show the steps below the file. It
  // must stay in scope until the loop ends, since rows refer to its path.
  const TemporaryFile file("com2 = /dev/file2\ncom3 = /dev/file3\n");
  const struct {
    Arguments arguments;
    std::array<const char*, 4> want;
  } cases[] = {
      {{}, {"/dev/env1", "/dev/env2", "/dev/ttyS2", "/dev/ttyS3"}},
      {{"/dev/ttyUSB0"}, {"/dev/ttyUSB0", "/dev/env2", "/dev/ttyS2", "/dev/ttyS3"}},
      {{"--com1", "/dev/a", "--com4=/dev/d"}, {"/dev/a", "/dev/env2", "/dev/ttyS2", "/dev/d"}},
      {{"--config", file.path()}, {"/dev/env1", "/dev/file2", "/dev/file3", "/dev/ttyS3"}},
      {{"--config", file.path(), "--com2", "/dev/b"},
       {"/dev/env1", "/dev/b", "/dev/file3", "/dev/ttyS3"}},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parseCommandLine(c.arguments);
    ASSERT_EQ(parsed.error, "");
    // Ports count from 1 and the array from 0, so COM3 is compared with want[2].
    for (int n = 1; n <= 4; ++n) {
      // The environment is consulted here and not while parsing; parseCommandLine is not given the
      // lookup at all.
      EXPECT_EQ(portDevicePath(parsed.commandLine, n, lookup),
                c.want[static_cast<std::size_t>(n - 1)])
          << "COM" << n << " with " << c.arguments.size() << " arguments";
    }
  }
}

TEST(CommandLine, AConfigFileSetsWhatTheCommandLineLeavesAndNamesTheLineItRefuses) {
  // Gathers the accepted forms in one file: both comment signs, the [default] section, an equals
  // sign with and without spaces, a comment after a value, and both kinds of quotes.
  const TemporaryFile good(
      "; bench 3\n"
      "[default]\n"
      "baud = 2400\n"
      "parity=E   ; seven data bits\n"
      "expect = \"a b\"\n"
      "# the log of the bench\n"
      "log = /tmp/bench.log\n"
      "command = write\n"
      "value = '12'\n");
  // Baud is given in both places with different values, so the result shows which one takes
  // precedence.
  ParsedCommandLine parsed = parseCommandLine({"--config", good.path(), "--baud", "4800"});
  ASSERT_EQ(parsed.error, "");
  SessionState session;
  startSession(parsed.commandLine.settings, session);
  EXPECT_EQ(session.baudText, "4800");  // the command line wins
  EXPECT_EQ(session.parityLetter, "E");
  // Follows from parity E in the file, not from the remark behind it, which is only a comment.
  EXPECT_EQ(session.dataBitsText, "7");
  EXPECT_EQ(session.expectedData, "A B");
  EXPECT_EQ(session.commandLetter, "W");
  // The file sets no mnemonic; SP comes along with the write command, as it does for the command
  // line option.
  EXPECT_EQ(session.mnemonic, "SP");
  EXPECT_EQ(session.dataValueText, "12");
  EXPECT_EQ(parsed.commandLine.logPath, "/tmp/bench.log");
  EXPECT_EQ(
      parseCommandLine({"--config", good.path(), "--log", "/tmp/other.log"}).commandLine.logPath,
      "/tmp/other.log");

  const struct {
    const char* text;
    Arguments more;
    // An empty string marks a row that must be accepted.
    std::string error;  // after "--config <path>:"
  } refused[] = {
      {"baud = 9600\nbaud = 9601\n", {}, "2: baud 9601: not one of 1200, 2400, 4800, 9600"},
      {"\n\nfrobnicate = 1\n", {}, "3: frobnicate: no such setting"},
      {"help = true\n", {}, "1: help: no such setting"},
      {"baud 1200\n", {}, "1: not NAME = VALUE"},
      {"[bench]\nbaud = 1200\n", {}, "1: no section but [default] is known"},
      {"expect = A B\n", {}, "1: expect takes one value (in quotes when it holds spaces)"},
      {"command = write\nmnemonic = WH\n",
       {},
       "2: mnemonic WH: not a mnemonic of write (SP, OP, MM, AM)"},
      {"com2 =\n", {}, "1: com2: wants a device path"},
      // A value that the command line replaces is not looked at.
      {"baud = 9601\n", {"--baud", "1200"}, ""},
      // A file shared with the form may hold its mode; a batch run takes the rest.
      {"mode = repeat\nbaud = 1200\n", {"--batch"}, ""},
      {"count = 0\n", {"--batch"}, "1: count 0: not a whole number from 1 to 9223372036854775807"},
      {"min-pass-rate = 101\n",
       {"--batch"},
       "1: min-pass-rate 101: not a number from 0 to 100 with at most 6 decimals"},
      {"\njson = maybe\n", {"--batch"}, "2: json maybe: not true or false"},
      {"init-tries = 0\n", {"--batch"}, "1: init-tries 0: not a whole number from 1 to 1000"},
      {"junit =\n", {"--batch"}, "1: junit: wants a file name"},
      {"batch = true\n", {}, "1: batch: no such setting"},
  };
  for (const auto& c : refused) {
    // Created anew for each row and alive until the end of the iteration, so the file still exists
    // when it is parsed below.
    const TemporaryFile file(c.text);
    Arguments arguments{"--config", file.path()};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    // An accepted row must compare with an empty string, so the prefix is added only when there is
    // a message. A full one starts with the option, the path and the line, as in "--config PATH:2:
    // baud 9601: ...".
    const std::string want = c.error.empty() ? "" : "--config " + file.path() + ":" + c.error;
    EXPECT_EQ(parseCommandLine(arguments).error, want) << c.text;
  }
}

// One file serves three kinds of run. A batch run takes both names, the form takes the CSV name
// but leaves the report, and a scan leaves the CSV name. Only the file is treated this leniently:
// --csv typed next to --scan is an error.
TEST(CommandLine, TheReportAndTheCsvFileComeFromTheConfigFileToo) {
  const TemporaryFile file("report = run.html\ncsv = run.csv\n");
  const ParsedCommandLine batch = parseCommandLine({"--batch", "--config", file.path()});
  ASSERT_EQ(batch.error, "");
  EXPECT_EQ(batch.commandLine.batch.reportPath, "run.html");
  EXPECT_EQ(batch.commandLine.csvPath, "run.csv");
  // The CSV name is in the file too, so this shows that the option replaces it.
  const ParsedCommandLine form = parseCommandLine({"--config", file.path(), "--csv", "other.csv"});
  ASSERT_EQ(form.error, "");
  EXPECT_EQ(form.commandLine.csvPath, "other.csv");
  EXPECT_FALSE(form.commandLine.batch.reportPath);
  const ParsedCommandLine scan = parseCommandLine({"--scan", "--config", file.path()});
  ASSERT_EQ(scan.error, "");
  EXPECT_FALSE(scan.commandLine.csvPath);
  EXPECT_EQ(parseCommandLine({"--scan", "--csv", "x.csv"}).error, "--csv: not with --scan");
  EXPECT_EQ(parseCommandLine({"--batch", "--report", ""}).error, "--report: wants a file name");
}

// A production line keeps its whole test in one file: the batch values come from it, the
// command line wins over it, and the form and a scan leave what they do not take.
TEST(CommandLine, ABatchRunTakesItsValuesFromTheConfigFile) {
  // Holds no "batch" line, because the file cannot choose the action; --batch has to come from the
  // command line.
  const TemporaryFile file(
      "count = 250\n"
      "min-pass-rate = 99.5\n"
      "junit = report.xml\n"
      "json = true\n"
      "quiet = yes\n"
      "init-tries = 5\n");
  const ParsedCommandLine batch = parseCommandLine({"--batch", "--config", file.path()});
  ASSERT_EQ(batch.error, "");
  const BatchJob& job = batch.commandLine.batch;
  EXPECT_EQ(batch.commandLine.action, ProgramAction::runBatch);
  EXPECT_EQ(job.count, 250U);
  EXPECT_EQ(job.minimum.text, "99.5");
  EXPECT_EQ(job.junitPath, "report.xml");
  EXPECT_TRUE(job.json);
  EXPECT_TRUE(job.quiet);
  EXPECT_EQ(job.initTries, 5);

  // Only the two values repeated on the command line are replaced.
  const ParsedCommandLine wins =
      parseCommandLine({"--batch", "--config", file.path(), "--count", "3", "--init-tries", "1"});
  ASSERT_EQ(wins.error, "");
  EXPECT_EQ(wins.commandLine.batch.count, 3U);
  EXPECT_EQ(wins.commandLine.batch.initTries, 1);

  // The file's count and json are passed over without a message, although the options --count and
  // --json are refused when --batch is missing.
  const ParsedCommandLine form = parseCommandLine({"--config", file.path()});
  EXPECT_EQ(form.error, "");
  EXPECT_EQ(form.commandLine.action, ProgramAction::runForm);

  // A scan has json and quiet values of its own and fills them from the same two lines of the
  // file.
  const ParsedCommandLine scan = parseCommandLine({"--scan", "--config", file.path()});
  ASSERT_EQ(scan.error, "");
  EXPECT_TRUE(scan.commandLine.scan.json);
  EXPECT_TRUE(scan.commandLine.scan.quiet);

  // Uses two spellings of a negative answer. The flag given on the command line turns json back
  // on, while quiet keeps the file's value.
  const TemporaryFile off("json = false\nquiet = off\n");
  const ParsedCommandLine flag = parseCommandLine({"--batch", "--config", off.path(), "--json"});
  ASSERT_EQ(flag.error, "");
  EXPECT_TRUE(flag.commandLine.batch.json) << "the command line's flag wins";
  EXPECT_FALSE(flag.commandLine.batch.quiet);
}

}  // namespace
}  // namespace rs422
