// SPDX-License-Identifier: MIT
#include "platform/posix/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/keyboard.hpp"
#include "platform/posix/terminal_capabilities.hpp"
#include "support/vt_screen.hpp"

namespace rs422 {
namespace {

using testing::VtScreen;
using SteadyClock = std::chrono::steady_clock;

// A terminal on a pseudo-terminal: the test holds the master and reads it, or does not.
class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    resize(80, 25);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  TerminalSetup setup(const std::string& type = "xterm-256color") const {
    TerminalSetup s;
    s.input = slave_;
    s.output = slave_;
    s.type = type;
    s.utf8 = true;
    return s;
  }

  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void type(std::string_view keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the terminal has been sent and is waiting on the master.
  std::string readWaiting() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t count; (count = read(master_, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  // Reads the master as a fast terminal would, letting the terminal write meanwhile, until it
  // has sent nothing for a while.
  std::string readUntilQuiet(Terminal& terminal) const {
    std::string bytes;
    auto quietSince = SteadyClock::now();
    while (SteadyClock::now() - quietSince < std::chrono::milliseconds(100)) {
      terminal.waitForInput(-1, 0.002);
      const std::string more = readWaiting();
      if (!more.empty()) quietSince = SteadyClock::now();
      bytes += more;
    }
    return bytes;
  }

  int master_ = -1;
  int slave_ = -1;
};

void drawCount(Console& console, int count) {
  // Both screens differ in every cell, so that each frame is a long one.
  console.setColour(count % 2 == 0 ? 7 : 14, count % 2 == 0 ? 1 : 0);
  console.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    console.moveCursor(row, 1);
    console.writeText(std::string(80, static_cast<char>('A' + count % 26)));
  }
  console.moveCursor(25, 5);
  console.writeText("count " + std::to_string(count));
}

TEST_F(TerminalOnPty, AnUnreadTerminalNeverHoldsTheProgramAndGetsTheNewestScreenOnceRead) {
  Terminal terminal(setup());
  VtScreen screen(25, 80);
  screen.feed(readUntilQuiet(terminal));
  Console console;
  constexpr int kFrames = 200;  // some 600 kB of frames: the pty takes a few tens of kB
  for (int count = 1; count <= kFrames; ++count) {
    drawCount(console, count);
    terminal.present(console, true);
  }
  // Keys are read at once while the terminal takes nothing.
  type("b");
  EXPECT_EQ(terminal.pollKey(), "b");

  const std::string sent = readUntilQuiet(terminal);
  screen.feed(sent);
  EXPECT_TRUE(screen.hasAt(25, 5, "count " + std::to_string(kFrames))) << screen.dump();
  EXPECT_EQ(screen.text(1, 1, 3), std::string(3, 'A' + kFrames % 26)) << screen.dump();
  // Frames the terminal could not take were merged: far less than all of them went out.
  EXPECT_LT(sent.size(), std::size_t{kFrames} * 2000 / 4);
}

constexpr std::string_view kCursorRequest = "\x1b[6n";

bool endsWithRequest(const std::string& bytes) {
  return bytes.ends_with(kCursorRequest);
}

TEST_F(TerminalOnPty, ATerminalThatAnswersGetsTheNextFrameOnlyAfterItsAnswer) {
  Terminal terminal(setup());
  const std::string first = readWaiting();
  EXPECT_NE(first.find("\x1b[2;1H\x1b[6n"), std::string::npos) << "asked once from row 2";
  type("\x1b[2;1R");
  Console console;
  drawCount(console, 1);
  terminal.present(console, true);
  VtScreen screen(25, 80);
  std::string sent = readWaiting();
  screen.feed(sent);
  EXPECT_TRUE(screen.hasAt(25, 5, "count 1")) << screen.dump();
  EXPECT_TRUE(endsWithRequest(sent)) << "a request after the frame";
  EXPECT_GT(screen.cursorRow(), 1) << "asked from a row other than the first";

  // No answer yet: the frames wait, and merge.
  for (int count = 2; count <= 4; ++count) {
    drawCount(console, count);
    terminal.present(console, true);
  }
  terminal.waitForInput(-1, 0.05);
  EXPECT_EQ(readWaiting(), "");
  // Shift+F3 comes as CSI 1;2 R, like an answer from row 1: it is a key all the same.
  type("\x1b[1;2R");
  terminal.waitForInput(-1, 0.05);
  EXPECT_EQ(terminal.pollKey(), scanKey(86));
  EXPECT_EQ(readWaiting(), "") << "a key is no answer";

  type("\x1b[25;13Rz");
  terminal.waitForInput(-1, 0.05);
  EXPECT_EQ(terminal.pollKey(), "z") << "a key typed after the answer";
  sent = readWaiting();
  screen.feed(sent);
  EXPECT_TRUE(screen.hasAt(25, 5, "count 4")) << screen.dump();
  EXPECT_EQ(sent.find("count 3"), std::string::npos) << "frames made meanwhile merged";
  EXPECT_TRUE(endsWithRequest(sent));
  EXPECT_GT(screen.cursorRow(), 1);

  // An answer that does not come: the newest frame goes after a second, asked again.
  drawCount(console, 5);
  terminal.present(console, true);
  const auto start = SteadyClock::now();
  std::string late;
  while (late.empty() && SteadyClock::now() - start < std::chrono::seconds(3)) {
    terminal.waitForInput(-1, 0.05);
    late = readWaiting();
  }
  const double waited = std::chrono::duration<double>(SteadyClock::now() - start).count();
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 2.0);
  screen.feed(late);
  EXPECT_TRUE(screen.hasAt(25, 5, "count 5")) << screen.dump();
  EXPECT_TRUE(endsWithRequest(late));
}

TEST_F(TerminalOnPty, ATerminalThatNeverAnswersGetsEveryFrameAndNoMoreRequests) {
  Terminal terminal(setup());
  readWaiting();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Console console;
  VtScreen screen(25, 80);
  for (int count = 1; count <= 3; ++count) {
    drawCount(console, count);
    terminal.present(console, true);
    const std::string sent = readWaiting();
    screen.feed(sent);
    EXPECT_TRUE(screen.hasAt(25, 5, "count " + std::to_string(count))) << screen.dump();
    EXPECT_EQ(sent.find(kCursorRequest), std::string::npos) << "frame " << count;
  }
  // An answer that comes late is still no key.
  type("\x1b[2;1R");
  terminal.waitForInput(-1, 0.05);
  EXPECT_EQ(terminal.pollKey(), "");
}

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A frame held for an answer when the notice hides the form is not waited for: the form is
// drawn whole when it shows again, and the wait sleeps.
TEST_F(TerminalOnPty, AFrameHeldForAnAnswerUnderTheNoticeLeavesTheWaitAsleep) {
  Terminal terminal(setup());
  readWaiting();
  type("\x1b[2;1R");
  Console console;
  drawCount(console, 1);
  terminal.present(console, true);
  readWaiting();
  drawCount(console, 2);
  terminal.present(console, true);  // held: no answer yet
  resize(60, 20);
  raise(SIGWINCH);
  terminal.pollKey();
  const double before = processorSeconds();
  terminal.waitForInput(-1, 2.5);  // past the second the answer had
  EXPECT_LT(processorSeconds() - before, 0.3) << "the wait spun";
}

TEST_F(TerminalOnPty, WhileTheNoticeHidesTheFormOnlyXActs) {
  Terminal terminal(setup());
  Console console;
  drawCount(console, 2);
  terminal.present(console, true);
  readUntilQuiet(terminal);

  resize(60, 20);
  raise(SIGWINCH);
  type("b7 x");
  EXPECT_EQ(terminal.pollKey(), "x");
  EXPECT_EQ(terminal.pollKey(), "");
  VtScreen small(20, 60);
  small.feed(readUntilQuiet(terminal));
  EXPECT_TRUE(small.hasAt(1, 1, "rs422test needs a terminal of at least 80 columns by 25"))
      << small.dump();

  resize(80, 25);
  raise(SIGWINCH);
  terminal.pollKey();
  VtScreen screen(25, 80);
  screen.feed(readUntilQuiet(terminal));
  EXPECT_TRUE(screen.hasAt(25, 5, "count 2")) << "the form again\n" << screen.dump();
}

TEST_F(TerminalOnPty, AContinueTakesTheTerminalBackAndDrawsTheWholeScreen) {
  termios shellModes{};
  tcgetattr(slave_, &shellModes);
  Terminal terminal(setup());
  Console console;
  drawCount(console, 3);
  terminal.present(console, true);
  readUntilQuiet(terminal);

  // Stopped and continued: the shell has put its own modes back meanwhile.
  tcsetattr(slave_, TCSANOW, &shellModes);
  raise(SIGCONT);
  terminal.pollKey();
  termios modes{};
  tcgetattr(slave_, &modes);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the program's own modes again";
  const std::string sent = readUntilQuiet(terminal);
  EXPECT_NE(sent.find("\x1b[?1049h"), std::string::npos) << "the full screen again";
  VtScreen screen(25, 80);
  screen.feed(sent);
  EXPECT_TRUE(screen.hasAt(25, 5, "count 3")) << "drawn whole after a clear\n" << screen.dump();
}

TEST_F(TerminalOnPty, KeysComeDecodedAndACharacterOfNoGlyphRingsTheBell) {
  Terminal terminal(setup());
  readUntilQuiet(terminal);
  type("\x1bx\xc3\xa9\xe2\x82\xac\x1b[A");
  EXPECT_EQ(terminal.pollKey(), scanKey(45)) << "Alt+X is no X";
  EXPECT_EQ(terminal.pollKey(), "\x82");
  EXPECT_EQ(terminal.pollKey(), scanKey(scan::kUp)) << "the euro sign gives no key";
  EXPECT_EQ(terminal.pollKey(), "");
  VtScreen screen(25, 80);
  screen.feed(readUntilQuiet(terminal));
  EXPECT_EQ(screen.bells(), 1);
}

TEST_F(TerminalOnPty, RestoreGivesTheTerminalBackAsItWas) {
  termios before{};
  tcgetattr(slave_, &before);
  const int flags = fcntl(slave_, F_GETFL);
  {
    Terminal terminal(setup());
    Console console;
    drawCount(console, 4);
    terminal.present(console, true);
    terminal.restore();
    terminal.restore();  // a second time does nothing
  }
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags) << "the shell's open file is left as it was";
  const std::string sent = readWaiting();
  // xterm's rmcup: back from the full screen, and the window title as it was.
  EXPECT_TRUE(sent.ends_with("\x1b[?1049l\x1b[23;0;0t")) << "back from the full screen";
}

TEST_F(TerminalOnPty, TerminalsThatCannotBeDrivenAreRefusedWithAMessage) {
  struct Case {
    std::string type;
    std::string message;
  };
  const Case cases[] = {
      {"", "TERM is not set"},
      {"dumb", "this terminal (TERM=dumb) cannot move the cursor"},
      {"no-such-terminal", "unknown terminal type (TERM=no-such-terminal)"},
  };
  for (const Case& c : cases) {
    try {
      Terminal terminal(setup(c.type));
      ADD_FAILURE() << "TERM=" << c.type << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  TerminalSetup notATerminal = setup();
  notATerminal.input = ends[0];
  EXPECT_THROW(Terminal{notATerminal}, std::runtime_error);
  close(ends[0]);
  close(ends[1]);
}

// Runs `body` in a child process, where a termination signal may be raised; its exit status.
int inChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

TEST_F(TerminalOnPty, ATerminationSignalEndsTheTerminalsWaitsAtOnce) {
  // The wait for a key, and the last frames to a terminal that takes nothing.
  EXPECT_EQ(inChild([&] {
              Terminal terminal(setup());
              std::thread signaller([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                kill(getpid(), SIGTERM);
              });
              const auto start = SteadyClock::now();
              int result = 1;
              try {
                terminal.waitForInput(-1, -1.0);
              } catch (const TerminationRequest& request) {
                result = request.signal == SIGTERM && secondsSince(start) < 0.15 ? 0 : 2;
              }
              signaller.join();
              Console console;
              for (int count = 0; count < 100; ++count) {
                drawCount(console, count);
                terminal.present(console, true);
              }
              const auto restoring = SteadyClock::now();
              terminal.restore();
              return result != 0 ? result : secondsSince(restoring) < 0.1 ? 0 : 3;
            }),
            0);
}

TEST(TerminalCapabilities, AnUnknownTypeIsNamedWithItsControlCodesAsQuestionMarks) {
  try {
    loadCapabilities(
        "vt\x1B]0;x\x07\x9B"
        "2J");
    FAIL() << "no such terminal type";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "unknown terminal type (TERM=vt?]0;x??2J).");
  }
}

}  // namespace
}  // namespace rs422
