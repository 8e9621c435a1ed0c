// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tmux_session.hpp"

namespace rs422::e2e {
namespace {

struct Placed {
  int row;
  int column;
  const char* text;
};

TEST_F(EndToEnd, TheStartFormShowsEveryFieldAtItsPlace) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  const ScreenCapture& s = tmux.lastScreen();
  // The padding is part of each check: "    Read       " fills the 15 columns of its field, from 5
  // to 19, so a shifted or leftover character fails.
  const Placed placed[] = {
      {1, 24, "Ambrell Process Calibration Works"},
      {2, 22, "7K2T RS422 SERIAL COMMUNICATIONS TEST"},
      {5, 5, "  Baudrate   "},
      {6, 9, "9600"},
      {6, 24, "ASCII"},
      {6, 39, " Off"},
      {6, 54, "None"},
      {6, 69, "com1"},
      {9, 5, "    Read       "},
      {9, 31, "01"},
      {9, 49, "WH"},
      {11, 43, "    Spacebar   "},
      {12, 43, "Execute Command"},
      {11, 62, "       X       "},
      {12, 62, "     Exit      "},
      {12, 10, "Single"},
      {14, 5, "Initialization   : "},
      {16, 5, "Transmit message : "},
      {23, 64, " 7K2T Status "},
      {24, 66, " Off-Line"},
  };
  for (const Placed& p : placed) {
    EXPECT_TRUE(s.hasAt(p.row, p.column, p.text))
        << "\"" << p.text << "\" at row " << p.row << ", column " << p.column << "\n"
        << s.dump();
  }
  EXPECT_NE(s.row(14).find("^D^B01^E^Cb"), std::string::npos) << s.dump();
  EXPECT_NE(s.row(16).find("^BRWH1^Cb"), std::string::npos) << s.dump();
  // The Data Value and Received data fields are away in mode Single with command Read.
  EXPECT_EQ(s.text(8, 62, 15), std::string(15, ' '));
  EXPECT_EQ(s.text(11, 24, 15), std::string(15, ' '));
}

TEST_F(EndToEnd, TheStartFormHasItsColours) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  const ScreenCapture& s = tmux.lastScreen();
  // The title has 33 characters, so from column 24 it ends at 56.
  for (int column = 24; column <= 56; ++column) {
    const Cell& c = s.cell(1, column);
    EXPECT_TRUE(isBrightYellow(c) && c.background == kAnsiBlue)
        << "title at column " << column << ": foreground " << c.foreground << ", background "
        << c.background;
  }
  EXPECT_TRUE(isBrightYellow(s.cell(2, 22)) && s.cell(2, 22).background == kAnsiBlue);
  // Hot letter of a label in 14 on 0, the rest of the label in 7 on 0.
  const Cell& hot = s.cell(5, 7);
  // The label "  Baudrate   " starts at column 5 with two spaces, which puts its B at 7 and its
  // first plain letter at 8.
  EXPECT_EQ(hot.glyph, "B");
  EXPECT_TRUE(isBrightYellow(hot) && hot.background == kAnsiBlack)
      << "foreground " << hot.foreground << ", background " << hot.background;
  const Cell& normal = s.cell(5, 8);
  EXPECT_TRUE(isLightGrey(normal) && normal.background == kAnsiBlack)
      << "foreground " << normal.foreground << ", background " << normal.background;
  const Cell& value = s.cell(6, 9);
  EXPECT_TRUE(isLightGrey(value) && value.background == kAnsiBlack);
  // Between the fields and in the missing fields: the blue screen.
  EXPECT_EQ(s.cell(5, 18).background, kAnsiBlue);
  // Column 70 lies in the Data Value field, 62 to 76, and column 30 on row 12 in Received data, 24
  // to 38.
  EXPECT_EQ(s.cell(8, 70).background, kAnsiBlue);
  EXPECT_EQ(s.cell(12, 30).background, kAnsiBlue);
  // The text " 7K2T Status " starts at column 64 with a space, so its 7, the key that toggles the
  // link, is at 65.
  EXPECT_TRUE(isBrightYellow(s.cell(23, 65)) && s.cell(23, 65).glyph == "7");
}

TEST_F(EndToEnd, SettingKeysChangeTheFormAndTheMessages) {
  ASSERT_NO_FATAL_FAILURE(startTool());
  // Each key is followed by a wait for its change, so that the key after it acts on a known form.
  tmux.type("b");
  ASSERT_TRUE(tmux.waitForText(6, 9, "1200"));
  tmux.type("c");
  ASSERT_TRUE(tmux.waitForText(9, 5, "    Write      "));
  EXPECT_TRUE(tmux.lastScreen().hasAt(8, 62, "  Data Value;  ")) << tmux.lastScreen().dump();
  tmux.type("o");
  ASSERT_TRUE(tmux.waitForText(12, 10, "Repeat"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(11, 24, " Received data ")) << tmux.lastScreen().dump();
  tmux.type("p");
  ASSERT_TRUE(tmux.waitForText(6, 24, "Alt.C."));
  // The messages follow the settings: protocol 2 frames, a write of SP with its value.
  ASSERT_TRUE(tmux.waitForScreen(
      [](const ScreenCapture& s) { return s.row(16).find("\\WSP1+0CR") != std::string::npos; },
      "an Alt.C. write on row 16"));
  EXPECT_NE(tmux.lastScreen().row(14).find("*\\01?CR"), std::string::npos)
      << tmux.lastScreen().dump();
}

// A name with no port behind it, and a port that another program holds.
struct BadPort {
  const char* what;
  // Makes the device name inside the case's own directory, and the file itself where the case
  // needs one. The lambdas capture nothing, so they convert to this plain function pointer.
  std::string (*make)(const std::filesystem::path& directory);
  const char* message;
};

TEST_F(EndToEnd, APortThatCannotBeOpenedIsReportedAndAKeyBringsBackTheForm) {
  const BadPort cases[] = {
      {"missing device", [](const std::filesystem::path& d) { return (d / "none").string(); },
       "Wrong Com Port"},
      {"regular file",
       [](const std::filesystem::path& d) {
         // The temporary stream is destroyed at the end of this statement, so the file is written
         // and closed before its name is used.
         std::ofstream(d / "plain") << "not a port\n";
         return (d / "plain").string();
       },
       "Wrong Com Port"},
  };
  for (const BadPort& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a directory and session of its own. The session is declared last and so
    // destroyed first, while the directory is still there.
    TemporaryDirectory own;
    TmuxSession session(own.path());
    ASSERT_TRUE(session.start(toolCommand(c.make(own.path()))));
    ASSERT_TRUE(session.waitForText(24, 66, " Off-Line"));
    // The form comes up even with a bad port, as the failure shows only on this key.
    session.type("7");
    ASSERT_TRUE(session.waitForText(24, 3, c.message));
    const ScreenCapture& s = session.lastScreen();
    EXPECT_TRUE(s.hasAt(25, 3, "Press any key to continue")) << s.dump();
    EXPECT_FALSE(s.contains("Ambrell")) << "the screen is cleared first\n" << s.dump();
    EXPECT_TRUE(isBrightYellow(s.cell(24, 3)) && s.cell(24, 3).background == kAnsiBlue);
    session.type("q");
    ASSERT_TRUE(session.waitForText(1, 24, "Ambrell Process Calibration Works"));
    EXPECT_TRUE(session.lastScreen().hasAt(24, 66, " Off-Line"));
    EXPECT_TRUE(session.lastScreen().hasAt(6, 69, "com1"));
  }
}

TEST_F(EndToEnd, APortHeldByAnotherProgramIsReportedAsAlreadyOpened) {
  // The simulator is started by hand because startTool would run the tool before the test holds
  // the port.
  sim = std::make_unique<SimulatedController>(directory.path(), std::vector<std::string>{});
  ASSERT_TRUE(sim->started());
  // O_CLOEXEC matters for the lock: a copy of the descriptor inherited by a child program would
  // keep it after close(holder). O_NOCTTY keeps the link from becoming the test's controlling
  // terminal.
  int holder = open(sim->link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_NO_FATAL_FAILURE(startShell(toolCommand(sim->link().string())));
  tmux.type("7");
  EXPECT_TRUE(tmux.waitForText(24, 3, "Com Port is already opened"));
  EXPECT_TRUE(tmux.lastScreen().hasAt(25, 3, "Press any key to continue"));
  // The lock goes with its last descriptor. The key below only leaves the message; the port is
  // tried again by goOnLine.
  close(holder);
  tmux.type(" ");
  ASSERT_TRUE(tmux.waitForText(24, 66, " Off-Line"));
  // Once the other program lets go, the same key goes on-line.
  ASSERT_NO_FATAL_FAILURE(goOnLine());
}

TEST_F(EndToEnd, XEndsTheProgramWithStatusZeroAndTheTerminalAsItWas) {
  sim = std::make_unique<SimulatedController>(directory.path(), std::vector<std::string>{});
  ASSERT_TRUE(sim->started());
  // stty -g prints the terminal's settings as one string, taken before and after the run to
  // compare. $? is saved at once because the test command would replace it, and the sleep keeps
  // the pane open until the last line is captured.
  std::string command = "before=$(stty -g); " + toolCommand(sim->link().string()) +
                        "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then t=same; "
                        "else t=changed; fi; echo EXIT=$status TERMINAL=$t; sleep 30";
  ASSERT_NO_FATAL_FAILURE(startShell(command));
  // On-line first, so that the program ends with the port open.
  ASSERT_NO_FATAL_FAILURE(goOnLine());
  tmux.type("x");
  ASSERT_TRUE(tmux.waitForScreen([](const ScreenCapture& s) { return s.contains("EXIT="); },
                                 "the exit status"));
  EXPECT_TRUE(tmux.lastScreen().contains("EXIT=0 TERMINAL=same")) << tmux.lastScreen().dump();
  EXPECT_FALSE(tmux.lastScreen().contains("Ambrell")) << tmux.lastScreen().dump();
}

}  // namespace
}  // namespace rs422::e2e
