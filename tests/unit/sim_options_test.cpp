// SPDX-License-Identifier: MIT
#include "sim_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rs422 {
namespace {

// Checks how parseOptions turns command line arguments into SimOptions, or into a one-line refusal
// in error. A caller must look at error first: it is empty on success, and only then do the tests
// rely on the options. The tests go from defaults through each flag, written as two arguments or
// joined by an equals sign, to bad values and the exact text of refusals. Refusals repeat part of
// what was typed, so they are also checked for control codes, length and the character used for a
// cut. The last test compares the help text with the list of flags.
TEST(SimOptions, DefaultsWithoutArguments) {
  ParsedOptions parsed = parseOptions({});
  ASSERT_EQ(parsed.error, "");
  const SimOptions& o = parsed.options;
  EXPECT_EQ(o.address, "01");
  EXPECT_EQ(o.baud, 9600);
  EXPECT_EQ(o.parity, 'N');
  EXPECT_EQ(o.dataBits, 8);
  EXPECT_TRUE(o.wireTime);
  EXPECT_EQ(o.faults.seed, 1U);
  EXPECT_EQ(o.faults.dropPercent, 0.0);
  // The share starts at 100, so --late alone makes every reply late and --late-percent only
  // narrows that down.
  EXPECT_EQ(o.faults.latePercent, 100.0);
  EXPECT_EQ(o.errorCode, "");
  EXPECT_FALSE(o.strictLink);
  EXPECT_EQ(o.protocol, 0);
  // An empty optional stands for a flag not given, which has to stay distinct from --block-check
  // off.
  EXPECT_FALSE(o.blockCheck.has_value());
  EXPECT_FALSE(o.help);
}

TEST(SimOptions, TakesTheLinkItHoldsTo) {
  const SimOptions o =
      parseOptions({"--strict-link", "--protocol", "2", "--block-check", "on"}).options;
  EXPECT_TRUE(o.strictLink);
  EXPECT_EQ(o.protocol, 2);
  EXPECT_EQ(o.blockCheck, true);
  // An optional without a value equals neither true nor false, so this also proves that off was
  // stored and not just left unset.
  EXPECT_EQ(parseOptions({"--block-check=off", "--protocol=1"}).options.blockCheck, false);
  EXPECT_EQ(parseOptions({"--protocol=1"}).options.protocol, 1);
}

TEST(SimOptions, TakesEveryFlagInBothSpellings) {
  ParsedOptions parsed = parseOptions({"--address",
                                       "07",
                                       "--value",
                                       "WH=SIM",
                                       "--value=SP=-5",
                                       "--link",
                                       "/tmp/sim0",
                                       "--log=/tmp/sim.log",
                                       "--baud",
                                       "1200",
                                       "--parity",
                                       "E",
                                       "--data-bits",
                                       "7",
                                       "--no-wire-time",
                                       "--seed",
                                       "42",
                                       "--delay",
                                       "15",
                                       "--jitter=5",
                                       "--drop",
                                       "12.5",
                                       "--garble",
                                       "3",
                                       "--split",
                                       "40",
                                       "--late",
                                       "2500",
                                       "--late-percent",
                                       "10",
                                       "--error",
                                       "15",
                                       "--flood",
                                       "64",
                                       "--flood-every",
                                       "500",
                                       "--exit-with-pid",
                                       "1234"});
  ASSERT_EQ(parsed.error, "");
  const SimOptions& o = parsed.options;
  EXPECT_EQ(o.address, "07");
  using Value = std::pair<std::string, std::string>;
  // Only the first equals sign in "--value=SP=-5" ends the flag; the next parts name from value,
  // and the minus sign survives. Repeated flags add entries in the order given.
  EXPECT_EQ(o.values, (std::vector<Value>{{"WH", "SIM"}, {"SP", "-5"}}));
  EXPECT_EQ(o.linkPath, "/tmp/sim0");
  EXPECT_EQ(o.logPath, "/tmp/sim.log");
  EXPECT_EQ(o.baud, 1200);
  EXPECT_EQ(o.parity, 'E');
  EXPECT_EQ(o.dataBits, 7);
  EXPECT_FALSE(o.wireTime);
  EXPECT_EQ(o.faults.seed, 42U);
  EXPECT_EQ(o.faults.delayMs, 15);
  EXPECT_EQ(o.faults.jitterMs, 5);
  // 12.5 has an exact binary form, so comparing doubles for equality holds here.
  EXPECT_EQ(o.faults.dropPercent, 12.5);
  EXPECT_EQ(o.faults.garblePercent, 3.0);
  EXPECT_EQ(o.faults.splitMs, 40);
  EXPECT_EQ(o.faults.lateMs, 2500);
  EXPECT_EQ(o.faults.latePercent, 10.0);
  EXPECT_EQ(o.errorCode, "15");
  EXPECT_EQ(o.floodBytes, 64);
  EXPECT_EQ(o.floodEveryMs, 500);
  EXPECT_EQ(o.exitWithPid, 1234);
  // --help, -h and --version are parsed separately, so each has to set its own field without help
  // from another argument.
  EXPECT_TRUE(parseOptions({"--help"}).options.help);
  EXPECT_TRUE(parseOptions({"-h"}).options.help);
  EXPECT_TRUE(parseOptions({"--version"}).options.version);
  EXPECT_EQ(parseOptions({"--device", "/dev/ttyUSB0"}).options.devicePath, "/dev/ttyUSB0");
}

TEST(SimOptions, RefusesBadValuesNamingTheFlag) {
  // The rows probe the edges of each rule: addresses one digit short and one too long, a share
  // just past 100, a number with text behind it, a flag at the end without its value, and a switch
  // given a value it does not take. In "--drop -1" the second argument counts as the value despite
  // its dash. The last row holds two flags that are each valid but exclude each other.
  const std::vector<std::vector<std::string>> bad{
      {"--address", "1"},
      {"--address", "123"},
      {"--value", "XX=1"},
      {"--value", "WH"},
      {"--value", "WH=123456789"},
      {"--baud", "9601"},
      {"--baud", "fast"},
      {"--parity", "M"},
      {"--data-bits", "6"},
      {"--protocol", "3"},
      {"--protocol", "ASCII"},
      {"--block-check", "yes"},
      {"--block-check", "1"},
      {"--strict-link=no"},
      {"--drop", "101"},
      {"--drop", "-1"},
      {"--garble", "x"},
      {"--delay", "-5"},
      {"--delay", "10ms"},
      {"--error", "5"},
      {"--error", "AB"},
      {"--seed", "-1"},
      {"--flood-every", "0"},
      {"--exit-with-pid", "0"},
      {"--delay"},
      {"--help=yes"},
      {"--frobnicate"},
      {"extra"},
      {"--link", "/tmp/a", "--device", "/dev/ttyUSB0"},
  };
  for (const std::vector<std::string>& arguments : bad) {
    ParsedOptions parsed = parseOptions(arguments);
    EXPECT_NE(parsed.error, "") << arguments[0];
    // An unknown flag and a bare word have no known flag to name, so for them an error of any
    // wording is enough.
    if (arguments[0].starts_with("--") && arguments[0] != "--frobnicate") {
      // Cuts "--strict-link=no" down to its flag. Without an equals sign find returns npos, and
      // substr then takes the whole argument.
      EXPECT_NE(parsed.error.find(arguments[0].substr(0, arguments[0].find('='))),
                std::string::npos)
          << parsed.error;
    }
  }
}

// A refusal is one line that acts on no terminal, whatever bytes the argument held.
TEST(SimOptions, ARefusalShowsControlCodesInTheArgumentAsQuestionMarks) {
  // The first two rows look only for the flag; whether their control codes were replaced is left
  // to the byte loop below. The other two also pin one question mark for each code.
  const struct {
    std::vector<std::string> arguments;
    const char* shows;  // the argument as the line shows it
  } cases[] = {
      {{"--baud", "96\n00"}, "--baud"},
      {{"--parity", "\x1B[2J"}, "--parity"},
      {{"extra\x7F\r"}, "extra??"},
      {{"--frob\x1B"}, "--frob?"},
  };
  for (const auto& c : cases) {
    const std::string error = parseOptions(c.arguments).error;
    EXPECT_NE(error.find(c.shows), std::string::npos) << error;
    for (char byte : error) {
      // The cast is needed because bytes above 127 are negative where char is signed and would
      // fail the comparison. 7F passes the lower bound, so it is excluded by name.
      EXPECT_TRUE(static_cast<unsigned char>(byte) >= 32 && byte != '\x7F') << error;
    }
  }
}

TEST(SimOptions, ARefusalShowsTheValueRefusedCutAsTheLocaleShowsIt) {
  const std::string longText(100, '7');
  // Of the 100 characters 80 are shown, followed by three dots, or by the single ellipsis
  // character when the locale is UTF-8.
  const std::string cut(80, '7');
  // The expected texts also fix the form: "--drop=101" is shown with a space like the two-argument
  // spelling, an empty value leaves only the flag before the colon, and of an escape sequence just
  // the escape byte becomes a question mark.
  const struct {
    std::vector<std::string> arguments;
    bool utf8Locale;
    std::string error;
  } cases[] = {
      {{"--baud", "9601"}, false, "--baud 9601: wants 1200, 2400, 4800, 9600, 19200 or 38400"},
      {{"--drop=101"}, false, "--drop 101: wants a percentage 0 to 100"},
      {{"--value", "XX=\x1B[2J"}, false, "--value XX=?[2J: knows WH, IS, PV, SP, OP, MM and AM"},
      {{"--seed", longText}, false, "--seed " + cut + "...: wants a number 0 to 4294967295"},
      {{"--seed", longText}, true, "--seed " + cut + "\u2026: wants a number 0 to 4294967295"},
      {{"--link", ""}, false, "--link: wants a path"},
  };
  for (const auto& c : cases) {
    // Compares the whole line, so the list of accepted values in each message is fixed too and
    // changes together with the parser's.
    EXPECT_EQ(parseOptions(c.arguments, c.utf8Locale).error, c.error) << c.arguments[0];
  }
}

TEST(SimOptions, HelpNamesEveryFlag) {
  std::string help = helpText();
  // This list is kept by hand; a flag added to the parser is checked against the help text only
  // once it is named here.
  for (const char* flag :
       {"--help",       "--version",       "--address",     "--value",       "--link",
        "--device",     "--baud",          "--parity",      "--data-bits",   "--no-wire-time",
        "--log",        "--exit-with-pid", "--seed",        "--delay",       "--jitter",
        "--drop",       "--garble",        "--split",       "--late",        "--late-percent",
        "--error",      "--flood",         "--flood-every", "--strict-link", "--protocol",
        "--block-check"}) {
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace rs422
