// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "app/command_line.hpp"
#include "screen/form.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Program;

// Starts `p` from the settings of a command line.
void startFrom(Program& p, const std::vector<std::string>& arguments) {
  // A failed ASSERT leaves only this helper, so the calling test still runs on with the session as
  // far as it was set. The parse error is checked first because the settings mean nothing without
  // a good parse.
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(startSession(parsed.commandLine.settings, p.session), std::nullopt);
}

// Every cell, with its colours; the first that differs.
::testing::AssertionResult sameScreen(const Console& a, const Console& b) {
  // Rows and columns count from 1. The scan goes row by row, so the cell reported is the topmost
  // difference and the leftmost in its row. If the two printed rows read alike, the cells differ
  // in something other than their text, such as a colour.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(a.cell(row, column) == b.cell(row, column))) {
        return ::testing::AssertionFailure() << "row " << row << ", column " << column << ":\n"
                                             << a.rowText(row) << "\n"
                                             << b.rowText(row);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The plain program never passes through startSession, so this holds an empty command line to the
// defaults of a new session: same screen, same state, 9600 baud and off-line.
TEST(StartSettings, WithoutArgumentsTheProgramStartsAsItAlwaysHas) {
  Program plain;
  Program started;
  startFrom(started, {});
  EXPECT_EQ(plain.run(), -1);
  EXPECT_EQ(started.run(), -1);
  EXPECT_TRUE(sameScreen(started.console, plain.console));
  EXPECT_EQ(started.session, plain.session);
  EXPECT_EQ(started.text(6, 9, 4), "9600");
  EXPECT_EQ(started.text(24, 66, 9), " Off-Line");
}

// Each case pairs arguments with the keys that reach the same settings from the defaults. Keys
// that step through a list are pressed as often as needed: from 9600 baud one B gives 1200 and
// three give 4800.
TEST(StartSettings, ReachTheFormAndTheMessagesExactlyAsTheSameKeys) {
  const struct {
    std::vector<std::string> arguments;
    std::string keys;
  } cases[] = {
      {{"--baud", "1200"}, "B"},
      {{"--parity", "E"}, "AA"},
      {{"--port", "com3"}, "TT"},
      {{"--protocol", "altc", "--block-check", "on"}, "PL"},
      {{"--address", "7"}, "D7\r"},
      {{"--command", "write", "--value", "-5"}, "CV-5\r"},
      {{"--command", "write", "--mnemonic", "MM"}, "CMM"},
      {{"--mnemonic", "SP"}, "MMM"},
      {{"--mode", "repeat", "--expect", "abc"}, "ORabc\r"},
      {{"--port",        "com2", "--baud",    "4800",   "--parity",  "O",     "--protocol", "altc",
        "--block-check", "on",   "--address", "42",     "--command", "write", "--mnemonic", "OP",
        "--value",       "700",  "--mode",    "repeat", "--expect",  "7k2t"},
       "TBBBAPLD42\rCMV700\rOR7k2t\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Program started;
    startFrom(started, c.arguments);
    Program keyed;
    keyed.keyboard.type(c.keys);
    EXPECT_EQ(started.run(), -1);
    EXPECT_EQ(keyed.run(), -1);
    drawScreen(keyed.ctx);  // the form afresh, as a restart would draw it
    EXPECT_TRUE(sameScreen(started.console, keyed.console));
    // Only the keyed program has read keys; the last one is cleared so that the comparison covers
    // the settings alone.
    keyed.session.lastKey.clear();
    EXPECT_EQ(started.session, keyed.session);

    // Both send the same bytes: on-line, then one test (a repeated one stops at once).
    for (Program* p : {&started, &keyed}) {
      p->port.controller = testing::answering(":01");
      // The 7 goes on-line, the space starts the test and the z is there to stop a repeated one.
      p->keyboard.type("7 z");
      p->run();
    }
    EXPECT_EQ(started.port.openedWith, keyed.port.openedWith);
    EXPECT_EQ(started.port.sent, keyed.port.sent);
    // The exact count keeps two empty or overlong lists from passing as equal: one initialization
    // and one command.
    EXPECT_EQ(started.port.sent.size(), 2U);
  }
}

}  // namespace
}  // namespace rs422
