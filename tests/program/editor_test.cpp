// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Program;

// Each list holds what the field shows after the first, second and later presses of its key; com4
// followed by com1 shows the wrap. The texts of a setting are padded to one width, as "ASCII " is
// to cover "Alt.C.", so that nothing of a longer value stays on the screen.
TEST(Cycles, EveryKeyStepsItsSettingAndRedrawsTheField) {
  const struct {
    char key;
    int row;
    int column;
    std::vector<std::string> shown;
  } cases[] = {
      {'B', 6, 9, {"1200", "2400", "4800", "9600"}},
      {'P', 6, 24, {"Alt.C.", "ASCII "}},
      {'L', 6, 39, {"  On", " Off"}},
      {'A', 6, 54, {"Odd ", "Even", "None"}},
      {'T', 6, 69, {"com2", "com3", "com4", "com1"}},
      {'M', 9, 49, {"IS", "PV", "SP", "OP", "WH"}},
      {'O', 12, 10, {"Repeat", "Single"}},
  };
  for (const auto& c : cases) {
    Program p;
    for (const std::string& want : c.shown) {
      p.keyboard.type(std::string(1, c.key));
      // The same Program is run again for every key, so each press goes on from the setting the
      // last one left.
      p.run();
      EXPECT_EQ(p.text(c.row, c.column, static_cast<int>(want.size())), want) << c.key;
    }
  }
}

TEST(Cycles, CompanionsFollowTheirSettings) {
  Program p;
  p.keyboard.type("A");
  p.run();
  EXPECT_EQ(p.session.parityLetter, "O");
  EXPECT_EQ(p.session.dataBitsText, "7");
  // Two more presses go from Odd through Even to None, and only None brings 8 data bits.
  p.keyboard.type("AA");
  p.run();
  EXPECT_EQ(p.session.parityLetter, "N");
  EXPECT_EQ(p.session.dataBitsText, "8");
  // Two steps from com1 give com3; the device name follows in capitals.
  p.keyboard.type("TT");
  p.run();
  EXPECT_EQ(p.session.portName, "com3");
  EXPECT_EQ(p.session.portDevice, "COM3");
}

TEST(Cycles, CommandSwitchSetsTheMnemonicAndShowsOrBlanksTheDataValue) {
  Program p;
  // Moves the read mnemonic to IS first, so the SP and PV checked below must come from the command
  // switch and not from a value that was already there.
  p.keyboard.type("M");  // IS
  p.keyboard.type("C");
  p.run();
  EXPECT_EQ(p.session.commandLetter, "W");
  EXPECT_EQ(p.session.mnemonic, "SP");
  EXPECT_EQ(p.text(8, 62, 15), "  Data Value;  ");
  EXPECT_EQ(p.console.cell(8, 69).foreground, 14);
  EXPECT_EQ(p.text(9, 69, 1), "0");
  EXPECT_EQ(p.text(9, 5, 15), "    Write      ");
  // The write commands have their own cycle: SP, OP, MM, AM, then SP again.
  p.keyboard.type("MMM");  // OP MM AM
  p.run();
  EXPECT_EQ(p.session.mnemonic, "AM");
  p.keyboard.type("M");
  p.run();
  EXPECT_EQ(p.session.mnemonic, "SP");
  // Three steps lead to AM again before C goes back to reading, which sets PV and does not bring
  // back the earlier IS.
  p.keyboard.type("MMMC");
  p.run();
  EXPECT_EQ(p.session.commandLetter, "R");
  EXPECT_EQ(p.session.mnemonic, "PV");
  // The heading is overwritten with spaces and the field gets background 1 again, so no trace of
  // the data value is left.
  EXPECT_EQ(p.text(8, 62, 15), std::string(15, ' '));
  EXPECT_EQ(p.console.cell(8, 62).background, 1);
  EXPECT_EQ(p.console.cell(9, 76).background, 1);
}

TEST(Cycles, AValueOutsideItsCycleStays) {
  Program p;
  p.run();
  // Set directly, because the keys cannot reach this state: WH belongs to the read cycle but not
  // to the write cycle, and 300 is not among the baud rates that B steps through.
  p.session.commandLetter = "W";
  p.session.mnemonic = "WH";
  p.session.baudText = "300";
  p.keyboard.type("MB");
  p.run();
  EXPECT_EQ(p.session.mnemonic, "WH");
  EXPECT_EQ(p.session.baudText, "300");
}

// The first O selects Repeat, which opens the field as black cells under a heading; the second
// returns to Single and must restore both the heading row and the background.
TEST(Cycles, ModeShowsAndBlanksTheReceivedDataField) {
  Program p;
  p.keyboard.type("O");
  p.run();
  EXPECT_EQ(p.text(11, 24, 15), " Received data ");
  EXPECT_EQ(p.console.cell(11, 25).foreground, 14);
  EXPECT_EQ(p.console.cell(12, 24).background, 0);
  p.keyboard.type("O");
  p.run();
  EXPECT_EQ(p.text(11, 24, 15), std::string(15, ' '));
  EXPECT_EQ(p.console.cell(12, 38).background, 1);
}

struct EntryCase {
  std::string typed;
  bool accepted;
  // What the session holds after the entry, checked for refused entries too, since a refused text
  // is stored as well.
  std::string stored;
  bool redrawn;  // a too-long entry redraws the whole form
};

// Types `c.typed`; a refused entry leaves the editor waiting with the refused text stored,
// and a good entry typed after it is then accepted. `redrawnRow` and `redrawnText` name what
// the form shows only after the redraw of a too-long entry.
void checkEntry(const std::string& editorKeys, const EntryCase& c, std::string SessionState::*field,
                const std::string& good, const std::string& goodStored, int redrawnRow = 0,
                const std::string& redrawnText = "") {
  Program p;
  p.keyboard.type(editorKeys);
  p.keyboard.typeLine(c.typed);
  p.run();
  EXPECT_EQ(p.session.*field, c.stored) << "typed " << c.typed;
  // Row 0 means that the caller names no text to look for; the screen is then not checked and
  // `redrawn` is not compared.
  if (redrawnRow > 0) {
    const bool redrawn = p.console.rowText(redrawnRow).find(redrawnText) != std::string::npos;
    EXPECT_EQ(redrawn, c.redrawn) << "typed " << c.typed;
  }
  if (c.accepted) return;
  // A new Program repeats the refused entry and then types the good one without the editor keys,
  // so it can only be stored if the editor is still open.
  Program again;
  again.keyboard.type(editorKeys);
  again.keyboard.typeLine(c.typed);
  again.keyboard.typeLine(good);
  again.run();
  EXPECT_EQ(again.session.*field, goodStored) << "after " << c.typed;
}

// Leading spaces do not count towards the length, so "  7" becomes 07, while "007" is too long
// although its value is 7. A single digit is padded with a zero, but "1A" and "1." are kept as
// typed. A too-long entry leaves three blanks, which then appear between ^B and ^E in row 14.
TEST(TypedEntries, AddressIsAcceptedFrom1To99InAtMostTwoCharacters) {
  const EntryCase cases[] = {
      {"5", true, "05", false},    {"99", true, "99", false},  {"1", true, "01", false},
      {"1A", true, "1A", false},   {"+5", true, "+5", false},  {"1.", true, "1.", false},
      {"  7", true, "07", false},  {"0", false, "0", false},   {"-3", false, "-3", false},
      {"", false, "", false},      {"AB", false, "AB", false}, {"100", false, "   ", true},
      {"007", false, "   ", true},
  };
  for (const EntryCase& c : cases)
    checkEntry("D", c, &SessionState::addressText, "42", "42", 14, "^B   ^E");
}

TEST(TypedEntries, AddressEntryIsGreenOnBlackAndEndsInTheField) {
  Program p;
  // No Enter follows, so the editor is still open and the field has its entry colours. The second
  // Program ends the entry, which pads the address, puts foreground 7 back and rebuilds the
  // initialization message.
  p.keyboard.type("D7");
  p.run();
  EXPECT_EQ(p.text(9, 31, 1), "7");
  EXPECT_EQ(p.console.cell(9, 31).foreground, 2);
  EXPECT_EQ(p.console.cell(9, 31).background, 0);
  EXPECT_EQ(p.console.cell(9, 24).foreground, 2);
  Program done;
  done.keyboard.type("D7\r");
  done.run();
  EXPECT_EQ(done.text(9, 31, 2), "07");
  EXPECT_EQ(done.console.cell(9, 31).foreground, 7);
  EXPECT_EQ(done.session.initMessage, "^D^B07^E^Cb");
}

TEST(TypedEntries, TooLongAddressRedrawsTheFormWithTheBlankAddress) {
  Program p;
  p.keyboard.typeLine("D100");
  p.run();
  EXPECT_EQ(p.session.addressText, "   ");
  // The message is rebuilt even for the refused entry, with the three blanks in the place of the
  // address.
  EXPECT_EQ(p.session.initMessage, "^D^B   ^E^Cb");
  EXPECT_EQ(p.text(1, 24, 7), "Ambrell");
}

// Zero passes only as a plain "0"; "00" and "0.0" are refused. The value and the length are
// separate limits: 1E4 is 10000 and passes, 1E5 is 100000 and is refused with its text kept, and
// -12345 fails for its six characters, which blanks the field.
TEST(TypedEntries, DataValueIsZeroOrANonZeroNumberUpTo99999InFiveCharacters) {
  const EntryCase cases[] = {
      {"0", true, "0", false},      {"99999", true, "99999", false}, {"-5", true, "-5", false},
      {"1E4", true, "1E4", false},  {"-9999", true, "-9999", false}, {"00", false, "00", false},
      {"0.0", false, "0.0", false}, {"abc", false, "abc", false},    {"", false, "", false},
      {"1E5", false, "1E5", false}, {"123456", false, "   ", true},  {"-12345", false, "   ", true},
  };
  for (const EntryCase& c : cases) {
    // C switches to writing before V opens the data value. Row 16 shows the command message, where
    // the blanks of a too-long entry stand between + and ^C.
    checkEntry("CV", c, &SessionState::dataValueText, "700", "700", 16, "+   ^C");
  }
}

TEST(TypedEntries, DataValueGoesIntoTheWriteCommand) {
  Program p;
  p.keyboard.type("CV");
  p.keyboard.typeLine("-5");
  p.run();
  // The value goes in as typed after the plus sign, so -5 gives "+-5".
  EXPECT_EQ(p.session.commandMessage, "^BWSP1+-5^Cb");
  EXPECT_EQ(p.text(9, 69, 2), "-5");
}

TEST(TypedEntries, ExpectedDataIsHeldInUpperCaseWhileTheScreenShowsItAsTyped) {
  Program p;
  // O selects Repeat and R then opens the expected data.
  p.keyboard.type("OR");
  p.keyboard.typeLine("abc");
  p.run();
  EXPECT_EQ(p.session.expectedData, "ABC");
  EXPECT_EQ(p.text(12, 29, 3), "abc");
  // The expected reply is built from the upper-case copy, not from the text on the screen: :01,
  // then WH, then ABC.
  EXPECT_EQ(p.session.expectedReply, ":01WHABC");

  // Eight characters are the most that fit and an empty entry is valid. The ninth character gets
  // the entry refused and leaves nine blanks.
  const EntryCase cases[] = {
      {"12345678", true, "12345678", false},
      {"", true, "", false},
      {"123456789", false, std::string(9, ' '), true},
  };
  for (const EntryCase& c : cases) checkEntry("OR", c, &SessionState::expectedData, "x", "X");
}

TEST(TypedEntries, ACommaMakesTheEntryRedoFromStart) {
  Program p;
  p.keyboard.type("D");
  // The comma discards the whole line and keeps the editor open, so the next line is read as a new
  // address and nothing of "1,2" is left in it.
  p.keyboard.typeLine("1,2");
  p.keyboard.typeLine("12");
  p.run();
  EXPECT_EQ(p.session.addressText, "12");
}

}  // namespace
}  // namespace rs422
