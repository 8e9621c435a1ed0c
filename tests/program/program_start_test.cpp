// SPDX-License-Identifier: MIT
// The program from its command line to its exit status, on fake pieces of a system: what it
// makes, in which order, what it prints, and what it logs.
#include "app/program_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/command_line.hpp"
#include "platform/termination.hpp"
#include "report/report_tool.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_keyboard.hpp"
#include "support/fake_port.hpp"
#include "support/file_text.hpp"
#include "support/json_reader.hpp"
#include "support/program.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

using testing::JsonValue;

// The form's terminal: the fake keyboard, no display, and how it was given back.
class FakeTerminal final : public FormTerminal {
 public:
  // The terminal keeps a reference, so the keyboard has to outlive it; FakeSystem declares the
  // keyboard first for that reason.
  explicit FakeTerminal(testing::FakeKeyboard& keyboard) : keyboard_(keyboard) {}
  void present(const Console&, bool) override {}
  std::string pollKey() override { return keyboard_.pollKey(); }
  void waitForInput(bool alsoPort, double timeoutSeconds) override {
    keyboard_.waitForInput(alsoPort, timeoutSeconds);
  }
  // A count, not a flag, so that giving the terminal back twice would show.
  void restore() override { ++restores; }
  void restoreCleared(int foreground, int background) override {
    cleared = {foreground, background};
  }

  int restores = 0;
  // Stays empty until restoreCleared() is called, which lets a test tell the cleared ending from a
  // plain restore.
  std::optional<std::pair<int, int>> cleared;

 private:
  testing::FakeKeyboard& keyboard_;
};

// A system of fakes that records what the program asked of it.
struct FakeSystem {
  // The order matters: the port is built on the clock, the keyboard on both, and the terminal on
  // the keyboard.
  testing::FakeClock clock;
  testing::FakePort port{clock};
  testing::FakeKeyboard keyboard{clock, port};
  FakeTerminal terminal{keyboard};
  std::optional<std::string> noTerminal;  // the words of a terminal that cannot be had
  bool errorIsTerminal = false;
  std::string out;
  std::string err;
  std::vector<std::string> made;  // "port", "clock", "terminal", "signals", "ended", in order
  PortDevices devices;

  // Wires a ProgramSystem to these fakes and runs the program on it. The factories hand out
  // references to members and note their names in `made`, so everything the program did can still
  // be looked at after it has ended.
  int run(const std::vector<std::string>& arguments) {
    ProgramSystem system;
    // The angle brackets mark a device that was named on the command line or otherwise passed in,
    // and "system" with a number one that was not, so a test sees where each of the four came
    // from.
    system.portDevice = [](int n, const std::optional<std::string>& named) {
      return named ? "<" + *named + ">" : "system" + std::to_string(n);
    };
    system.deviceList = [] { return std::string("COM3  USB Serial Port (COM3)  FTDIBUS\n"); };
    // The clock time is fixed so that whole timestamps can be compared. The last field is the
    // offset from UTC in seconds: 3600 appears as +01:00.
    system.localTimeNow = [] { return LocalTime{2026, 12, 22, 10, 0, 0, 0, 3600}; };
    system.port = [this](const PortDevices& d) -> SerialPort& {
      made.push_back("port");
      devices = d;
      return port;
    };
    system.clock = [this]() -> Clock& {
      made.push_back("clock");
      return clock;
    };
    system.terminal = [this]() -> FormTerminal& {
      made.push_back("terminal");
      // The name is noted before the throw, so a terminal that was asked for and refused is in
      // `made` too.
      if (noTerminal) throw std::runtime_error(*noTerminal);
      return terminal;
    };
    system.installBatchSignals = [this] { made.push_back("signals"); };
    // Zero means that no signal has come, so the batch runs in these tests go on to their full
    // count.
    system.batchStopSignal = [] { return 0; };
    system.batchEnded = [this] { made.push_back("ended"); };
    system.errorIsTerminal = errorIsTerminal;
    system.blockGlyphs = [] { return false; };
    system.out = [this](std::string_view text) {
      out += text;
      return std::optional<std::string>();
    };
    system.err = [this](std::string_view text) { err += text; };
    // The Windows help is used on every platform, so the expected text does not depend on where
    // the tests are built.
    system.help = kWindowsHelp;
    return runProgram(arguments, system);
  }
};

class TemporaryLog {
 public:
  // The path is made from the directory, which is why directory_ is declared before path_. No file
  // is created here. Some tests use the same path for a CSV file or a page, whatever its ending
  // says.
  TemporaryLog() : path_((directory_.path() / "run.jsonl").string()) {}
  const std::string& path() const { return path_; }

  // A file that does not exist gives an empty list. A line that does not parse fails the test and
  // is left out, so the count of records drops as well.
  std::vector<JsonValue> records() const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<JsonValue> values;
    for (std::string line; std::getline(in, line);) {
      std::string error;
      std::optional<JsonValue> value = testing::parseJson(line, &error);
      EXPECT_TRUE(value) << error << "\n" << line;
      if (value) values.push_back(*value);
    }
    return values;
  }

 private:
  testing::TemporaryDirectory directory_{"rs422start"};
  std::string path_;
};

TEST(ProgramStart, ARefusedCommandLineIsOneLineAndStatusTwoBeforeAnythingIsMade) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--frobnicate"}, "rs422test: --frobnicate: unknown option (see --help)\n"},
      {{"--baud", "9601"},
       "rs422test: --baud 9601: not one of 1200, 2400, 4800, 9600 (see --help)\n"},
      {{"--log", "/nonexistent/dir/run.log"},
       "rs422test: --log /nonexistent/dir/run.log: No such file or directory (see --help)\n"},
      {{"--batch", "--junit", "/nonexistent/dir/report.xml"},
       "rs422test: --junit /nonexistent/dir/report.xml: No such file or directory (see "
       "--help)\n"},
  };
  for (const auto& c : cases) {
    FakeSystem system;
    EXPECT_EQ(system.run(c.arguments), 2) << c.line;
    EXPECT_EQ(system.err, c.line);
    EXPECT_EQ(system.out, "");
    // The text after << is evaluated when the check fails, and then `made` holds at least one
    // name, so front() has something to return.
    EXPECT_TRUE(system.made.empty()) << c.line << system.made.front();
  }
}

TEST(ProgramStart, HelpVersionAndListPrintWhatTheSystemGivesAndMakeNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"--help"}, commandLineHelp(kWindowsHelp)},
      {{"--version"}, versionLine() + "\n"},
      {{"--list"}, "COM3  USB Serial Port (COM3)  FTDIBUS\n"},
  };
  for (const auto& c : cases) {
    FakeSystem system;
    EXPECT_EQ(system.run(c.arguments), 0);
    // The whole output is compared, so a stray line before or after the text would fail the test.
    EXPECT_EQ(system.out, c.out);
    EXPECT_EQ(system.err, "");
    EXPECT_TRUE(system.made.empty()) << c.arguments.front();
  }
  // The help names the ways to stop that its own system has: Ctrl+Break belongs to Windows and
  // SIGHUP to POSIX.
  EXPECT_NE(commandLineHelp(kWindowsHelp).find("Ctrl+Break"), std::string::npos);
  EXPECT_EQ(commandLineHelp(kWindowsHelp).find("SIGHUP"), std::string::npos);
}

// Every environment variable in --help is written as its system writes one.
TEST(ProgramStart, HelpWritesEnvironmentVariablesInItsSystemsNotation) {
  const struct {
    const SystemHelp* help;
    std::string own;
    std::string foreign;
  } cases[] = {
      {&kPosixHelp, "$RS422_COM", "%RS422_COM"},
      {&kWindowsHelp, "%RS422_COM", "$RS422_COM"},
  };
  for (const auto& c : cases) {
    const std::string text = commandLineHelp(*c.help);
    // The beginning of the name in the other notation is enough to catch all four variables.
    EXPECT_EQ(text.find(c.foreign), std::string::npos) << text;
    for (const char* n : {"1", "2", "3", "4"}) {
      // Windows closes the name with a second percent sign, as in %RS422_COM1%, while the POSIX
      // form is just $RS422_COM1.
      const std::string name = c.own + n + (c.own[0] == '%' ? "%" : "");
      EXPECT_NE(text.find("in place of " + name + "\n"), std::string::npos) << name;
    }
  }
}

TEST(ProgramStart, TheFormRunsOnTheNamedDevicesAndLogsItsStartAndEnd) {
  const TemporaryLog log;
  FakeSystem system;
  // The key is queued before the run starts, so the form finds it at once and the run ends by
  // itself.
  system.keyboard.type("x");
  EXPECT_EQ(system.run({"--log", log.path(), "--com3", "COM12", "--baud", "1200"}), 0);
  // The form leaves the batch hooks alone: neither "signals" nor "ended" is in the list.
  EXPECT_EQ(system.made, (std::vector<std::string>{"port", "terminal", "clock"}));
  // The list starts with COM1, so --com3 changes the third entry and leaves the others to the
  // system.
  EXPECT_EQ(system.devices, (PortDevices{"system1", "system2", "<COM12>", "system4"}));
  // Leaving by the X key clears the terminal in yellow on blue, the colours of the form.
  EXPECT_EQ(system.terminal.cleared, (std::pair<int, int>(14, 1)));
  EXPECT_EQ(system.err, "");

  const std::vector<JsonValue> records = log.records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0]["event"].text, "start");
  EXPECT_EQ(records[0]["time"].text, "2026-12-22T10:00:00.000000+01:00");
  EXPECT_EQ(records[0]["settings"]["baud"].text, "1200");
  EXPECT_EQ(records[0]["devices"]["COM3"].text, "<COM12>");
  EXPECT_EQ(records[1]["event"].text, "end");
  EXPECT_EQ(records[1]["status"].number, 0);
}

TEST(ProgramStart, AFormThatCannotRunGivesTheTerminalBackAndEndsAsItShould) {
  // One way for the form to end badly. The script prepares the fakes before the run, and the other
  // members are what the run must leave behind: the exit status, the text on stderr, and whether
  // the end record names a signal.
  struct Case {
    std::string what;
    std::function<void(FakeSystem&)> script;
    int status;
    std::string err;
    bool signal;
  };
  const Case cases[] = {
      {"no terminal",
       [](FakeSystem& s) { s.noTerminal = "there is no console: run it in a console window"; }, 1,
       "rs422test: there is no console: run it in a console window\n", false},
      {"an unexpected exception",
       [](FakeSystem& s) {
         // The exception is thrown once the keyboard has no more keys, that is, from inside the
         // running form and not while it starts.
         s.keyboard.whenIdle([] { throw std::runtime_error("the console went away"); });
       },
       1, "rs422test: the console went away\n", false},
      {"a termination request",
       [](FakeSystem& s) { s.keyboard.whenIdle([] { throw TerminationRequest{2}; }); }, 130, "",
       true},
  };
  for (const Case& c : cases) {
    const TemporaryLog log;
    FakeSystem system;
    c.script(system);
    EXPECT_EQ(system.run({"--log", log.path()}), c.status) << c.what;
    EXPECT_EQ(system.err, c.err) << c.what;
    // The cleared ending belongs to the X key; here the terminal is given back with a plain
    // restore.
    EXPECT_FALSE(system.terminal.cleared) << c.what;
    EXPECT_FALSE(system.port.isOpen()) << c.what;
    const std::vector<JsonValue> records = log.records();
    // The terminal is asked for before the start is logged, so the log has no records, and there
    // is nothing to restore.
    if (c.what == "no terminal") {
      EXPECT_TRUE(records.empty()) << "the form never started";
      EXPECT_EQ(system.terminal.restores, 0);
      continue;
    }
    EXPECT_EQ(system.terminal.restores, 1) << c.what;
    ASSERT_EQ(records.size(), 2U) << c.what;
    EXPECT_EQ(records[1]["status"].number, c.status) << c.what;
    // The end record carries the signal number itself, 2, next to the status of 130, and 0 when no
    // signal was involved.
    EXPECT_EQ(records[1]["signal"].number, c.signal ? 2 : 0) << c.what;
  }
}

TEST(ProgramStart, ABatchRunTakesNoTerminalAndEndsAfterItsSignalsAndLog) {
  const TemporaryLog log;
  FakeSystem system;
  system.port.controller = testing::answeringInit(testing::answering(":01WH7K2T"));
  EXPECT_EQ(system.run({"--batch", "--count", "3", "--json", "--log", log.path(), "--expect",
                        "7K2T", "COM5"}),
            0)
      << system.err;
  // The signal handling is in place before the port is made, and "ended" comes after everything
  // else. No terminal is asked for.
  EXPECT_EQ(system.made, (std::vector<std::string>{"signals", "port", "clock", "ended"}));
  // The bare COM5 among the arguments names the device of the first port.
  EXPECT_EQ(system.devices[0], "<COM5>");
  EXPECT_FALSE(system.port.isOpen());
  EXPECT_EQ(system.err, "") << "stderr is no terminal: no progress line";
  // With --json the whole of stdout must parse as one value, so other text printed along with it
  // would fail here.
  const std::optional<JsonValue> summary = testing::parseJson(system.out);
  ASSERT_TRUE(summary) << system.out;
  EXPECT_EQ((*summary)["passes"].number, 3);
  EXPECT_EQ((*summary)["device"].text, "<COM5>");
  const std::vector<JsonValue> records = log.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front()["event"].text, "start");
  EXPECT_EQ(records.back()["event"].text, "end");
  EXPECT_EQ(records.back()["status"].number, 0);

  FakeSystem onTerminal;
  // The same kind of run with stderr on a terminal must show its progress there; the last state
  // reads two of two with two passes.
  onTerminal.errorIsTerminal = true;
  onTerminal.port.controller = testing::answeringInit(testing::answering(":01WH7K2T"));
  EXPECT_EQ(onTerminal.run({"--batch", "--count", "2", "--expect", "7K2T"}), 0);
  EXPECT_NE(onTerminal.err.find("2/2  pass 2"), std::string::npos) << onTerminal.err;
}

using testing::fileText;

// The part of a page between two marks, for comparing pages.
std::string between(const std::string& page, const std::string& from, const std::string& to) {
  // The piece starts with the first mark itself and stops before the second.
  const std::size_t start = page.find(from);
  // A missing start gives an empty text, and two empty texts would compare as equal. The test
  // below therefore checks that the figures and the plots are there before it compares them.
  if (start == std::string::npos) return {};
  // If the closing mark is missing, find() gives npos, and substr() cuts the oversized count down
  // to the rest of the page.
  return page.substr(start, page.find(to, start) - start);
}

TEST(ProgramStart, TheFormsSingleTestsGoToTheCsvFileNumberedInTheSession) {
  const TemporaryLog csv;
  FakeSystem system;
  system.port.controller = testing::answeringInit(testing::answering(":01WH7K2T"));
  // On-line, two single tests, and out. The request that brings the link on-line gets no row, so
  // the file has the header and two rows.
  system.keyboard.type("7  x");
  EXPECT_EQ(system.run({"--csv", csv.path()}), 0) << system.err;
  EXPECT_EQ(system.err, "");
  const std::string text = fileText(csv.path());
  std::vector<std::string> rows;
  // Splits at CR LF and skips both characters. A last row without its ending fails the test rather
  // than being taken as complete.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every row ends in CR LF:\n" << text;
    rows.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), 3U) << text;
  EXPECT_EQ(rows[0],
            "time,test,attempt,sent_hex,received_hex,response_us,verdict,error_code,"
            "error_words");
  // rfind() with position 0 looks at the start of the row alone, so the response time after the
  // reply is left open here.
  EXPECT_EQ(rows[1].rfind("2026-12-22T10:00:00.000000+01:00,single,1,5E 42 52 57 48 31 5E 43 62,"
                          "3A 30 31 57 48 37 4B 32 54,",
                          0),
            0U)
      << rows[1];
  EXPECT_NE(rows[2].find(",single,2,"), std::string::npos) << rows[2];
  // No file with the .part ending may be left beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(csv.path() + ".part"));
}

TEST(ProgramStart, ABatchRunsOwnReportHasTheFiguresOfTheReportFromItsLog) {
  const TemporaryLog log;
  const TemporaryLog csv;
  const TemporaryLog page;
  const TemporaryLog fromLog;
  FakeSystem system;
  int command = 0;
  system.port.controller = [&command](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<testing::Arrival>{{0.002, ":01"}};
    ++command;
    // Silence is decided first, so command 77, a multiple of both 7 and 11, gets no reply. Of the
    // 600 commands 85 are silent, 47 get the error reply and 468 the good one.
    if (command % 7 == 0) return std::vector<testing::Arrival>{};  // no reply
    if (command % 11 == 0) return std::vector<testing::Arrival>{{0.004, "?0115"}};
    // The remainder runs from 0 to 12, which spreads the response times over thirteen values from
    // 1.0 to 2.2 ms and gives the figures and plots something to differ in.
    return std::vector<testing::Arrival>{{0.001 + 0.0001 * (command % 13), ":01WH7K2T"}};
  };
  // The silent and the error replies would count against the run, so a minimum pass rate of 0
  // keeps the exit status at 0.
  EXPECT_EQ(system.run({"--batch", "--count", "600", "--expect", "7K2T", "--min-pass-rate", "0",
                        "--log", log.path(), "--csv", csv.path(), "--report", page.path()}),
            0)
      << system.err;
  EXPECT_EQ(system.err, "");
  std::ostringstream out;
  std::ostringstream err;
  // The report tool reads the log that the batch has just written and makes a second page from it.
  // The batch made its own page during the run, so equal parts mean that both ways lead to the
  // same figures.
  ASSERT_EQ(runReportTool({log.path(), "-o", fromLog.path()}, out, err), 0) << err.str();
  const std::string own = fileText(page.path());
  const std::string read = fileText(fromLog.path());
  const std::string figures = between(own, "<table class=\"figures\">", "</table>");
  ASSERT_NE(figures.find("<th>Attempts</th><td>600</td>"), std::string::npos) << figures;
  EXPECT_EQ(figures, between(read, "<table class=\"figures\">", "</table>"));
  const std::string plots = between(own, "id=\"report-data\">", "</script>");
  ASSERT_FALSE(plots.empty());
  EXPECT_EQ(plots, between(read, "id=\"report-data\">", "</script>"));
  EXPECT_EQ(between(own, "<table class=\"errors\">", "</table>"),
            between(read, "<table class=\"errors\">", "</table>"));

  const std::string rows = fileText(csv.path());
  std::size_t lines = 0;
  // Counts the row endings, stepping over both characters each time: 600 attempts and the header
  // make 601.
  for (std::size_t at = rows.find("\r\n"); at != std::string::npos;
       at = rows.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 601U) << "the header and a row for every attempt";
  EXPECT_NE(rows.find(",batch,600,"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(page.path() + ".part"));
}

TEST(ProgramStart, TheReportAndTheCsvFileAreRefusedBeforeAnythingIsMade) {
  const TemporaryLog log;
  const std::string missing = "/nonexistent/dir/out";
  // Each case breaks one rule: an option in the wrong mode, two outputs in one file, or a folder
  // that does not exist. The pair a/../r.xml and r.xml is the same file under two spellings, so
  // the names cannot be compared as plain text. The message about --log and --csv names --log
  // first although --csv was given first.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--report", "r.html"}, "rs422test: --report: only with --batch (see --help)\n"},
      {{"--batch", "--csv", log.path(), "--log", log.path()},
       "rs422test: --log " + log.path() + " and --csv " + log.path() +
           ": the same file (see --help)\n"},
      {{"--batch", "--junit", "a/../r.xml", "--report", "r.xml"},
       "rs422test: --junit a/../r.xml and --report r.xml: the same file (see --help)\n"},
      {{"--scan", "--csv", "x.csv"}, "rs422test: --csv: not with --scan (see --help)\n"},
      {{"--batch", "--report", missing + ".html"},
       "rs422test: --report " + missing + ".html: No such file or directory (see --help)\n"},
      {{"--csv", missing + ".csv"},
       "rs422test: --csv " + missing + ".csv: No such file or directory (see --help)\n"},
  };
  for (const auto& [arguments, err] : cases) {
    FakeSystem system;
    EXPECT_EQ(system.run(arguments), 2) << err;
    EXPECT_EQ(system.err, err);
    // Not even the port may be made: the refusal has to come before the program touches a device.
    EXPECT_TRUE(system.made.empty()) << err;
  }
}

}  // namespace
}  // namespace rs422
