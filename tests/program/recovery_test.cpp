// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::Program;

// Provokes link failures in a simulated program and checks what the user sees and which settings
// survive. A test sets a failure on the port or scripts the controller's replies, queues keys and
// runs the program. Where a key has to end the message, the checks on it sit in a whenIdle
// callback, which also types that key; checks after run() then see the redrawn form. formIsDrawn
// samples two ends of that form, the title on row 1 and " Off-Line" on row 24, so it holds only
// while the link is shown as down.
bool formIsDrawn(const Program& p) {
  return p.text(1, 24, 33) == "Ambrell Process Calibration Works" &&
         p.text(24, 66, 9) == " Off-Line";
}

TEST(Recovery, ATimeoutWhileGoingOnLineReportsOverTheFormAndRestartsOffLine) {
  Program p;
  p.port.openFailure = Failure::deviceTimeout;
  p.keyboard.type("B7");
  p.keyboard.whenIdle([&] {
    // The blanks are part of the check: 14 characters of text and 9 blanks make the 23 columns, so
    // the tail of a longer text left on the row would show up.
    EXPECT_EQ(p.text(24, 3, 23), "Device Timeout         ");
    EXPECT_EQ(p.text(25, 3, 25), "Press any key to continue");
    EXPECT_EQ(p.text(1, 24, 7), "Ambrell");  // the form stays around the texts
    EXPECT_EQ(p.console.cell(24, 3).foreground, 14);
    EXPECT_EQ(p.console.cell(24, 3).background, 1);
    // The screen shows words without a number for this failure, but the session still records the
    // number.
    EXPECT_EQ(p.session.errorNumber, 24);
    EXPECT_FALSE(p.port.isOpen());
    p.keyboard.type("B");  // taken by the key wait, not a command
  });
  p.run();
  EXPECT_TRUE(formIsDrawn(p));
  EXPECT_EQ(p.trimmedRow(25), "");
  // The first B took the rate from 9600 to 1200. Had the B typed during the wait been read as a
  // command, the rate would have moved on again.
  EXPECT_EQ(p.session.baudText, "1200");
  EXPECT_EQ(p.session.onLine, 0);
}

TEST(Recovery, NamedFailuresClearTheScreenAndShowTheirWords) {
  const std::pair<Failure, std::string> cases[] = {
      {Failure::badPortSettings, "Com Port does not exist"},
      {Failure::deviceUnavailable, "Wrong Com Port"},
      {Failure::portInUse, "Com Port is already opened"},
      {Failure::portNotOpen, "RS422 Card is not configured"},
  };
  for (const auto& [failure, words] : cases) {
    Program p;
    p.port.openFailure = failure;
    // T and A change the port name and the parity before the 7 fails, so the checks on com2 and O
    // below show that both settings outlive the restart.
    p.keyboard.type("TA7");
    // Named in the capture: clang 14 cannot capture a structured binding by default.
    p.keyboard.whenIdle([&, &words = words] {
      EXPECT_EQ(p.trimmedRow(24), "  " + words);
      EXPECT_EQ(p.trimmedRow(25), "  Press any key to continue");
      // Row 22 is blank too because this test sets neither failureDevice nor failureReason; with
      // those set, the row carries text.
      for (int row = 1; row <= 23; ++row) EXPECT_EQ(p.trimmedRow(row), "") << words << row;
      EXPECT_EQ(p.console.cell(10, 10).background, 1);
      p.keyboard.type("x");  // consumed by the wait; the program goes on
    });
    EXPECT_EQ(p.run(), -1);
    EXPECT_TRUE(formIsDrawn(p)) << words;
    EXPECT_EQ(p.session.portName, "com2");
    EXPECT_EQ(p.session.parityLetter, "O");
    EXPECT_FALSE(p.port.isOpen());
  }
}

TEST(Recovery, AKeyTypedAheadEndsTheWaitAtOnce) {
  Program p;
  p.port.openFailure = Failure::deviceTimeout;
  // Both keys are queued before the run. The B is already there when the wait begins, so no
  // whenIdle callback is needed to release it.
  p.keyboard.type("7B");
  p.run();
  EXPECT_TRUE(p.keyboard.empty());
  // Still the starting rate: the B was used up by the wait and did not step the baud.
  EXPECT_EQ(p.session.baudText, "9600");
  EXPECT_TRUE(formIsDrawn(p));
}

TEST(Recovery, AnOverflowIsShownByNumberAndLeavesTheLinkOnLine) {
  Program p;
  p.port.controller = [](const std::string& received) {
    // Searching backwards from position 0 makes rfind a prefix test. The initialization begins
    // with ^D and gets a good reply; a command gets 600 bytes, more than the 512 that the queue
    // holds.
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    return std::vector<Arrival>{{0.01, std::string(600, 'z')}};
  };
  p.keyboard.type("7 ");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.text(24, 3, 4), " 69 ");
    EXPECT_EQ(p.trimmedRow(25), "  Press any key to continue");
    // An overflow once the link is up costs data but not the link, unlike a timeout, which closes
    // the port.
    EXPECT_EQ(p.session.onLine, 1);
    EXPECT_TRUE(p.port.isOpen());
    p.keyboard.type("k");
  });
  p.run();
  EXPECT_EQ(p.text(24, 66, 9), "  On-Line");
}

TEST(Recovery, AnOverflowDiscardsTheQueueSoThatTheNextExchangePasses) {
  Program p;
  int commands = 0;
  // goOnLine deals with the initialization itself, so this controller and its counter see the
  // command messages alone.
  testing::goOnLine(p, [&](const std::string&) {
    // The first command meets a flood of 600 bytes; every later one a good reply.
    if (++commands == 1) return std::vector<Arrival>{{0.01, std::string(600, 'z')}};
    return std::vector<Arrival>{{0.05, ":01WH7K2T"}};
  });
  p.keyboard.type(" ");
  p.keyboard.whenIdle([&] {
    // Of the 600 bytes 512 fit in the queue, which leaves 88 lost.
    EXPECT_EQ(p.trimmedRow(24),
              "   69 Communication buffer overflow: 88 bytes lost, 512 waiting "
              "discarded");
    // The bytes that did fit must go as well, or they could be taken for the start of the next
    // reply.
    EXPECT_EQ(p.port.bytesWaiting(), 0);
    p.keyboard.type("k");
  });
  p.run();
  for (int exchange = 2; exchange <= 3; ++exchange) {
    p.keyboard.type(" ");
    p.run();
    EXPECT_EQ(p.text(17, 28, 9), ":01WH7K2T") << "exchange " << exchange;
    EXPECT_NEAR(p.session.responseSeconds, 0.05F, 0.01F) << "exchange " << exchange;
    EXPECT_EQ(p.text(24, 3, 60), std::string(60, ' '))
        << "no failure on row 24, exchange " << exchange;
  }
  // One for each space typed: the command that met the flood is not sent a second time.
  EXPECT_EQ(commands, 3);
  EXPECT_EQ(p.session.errorNumber, 69);  // from the first exchange only
  EXPECT_EQ(p.session.onLine, 1);
}

TEST(Recovery, AnOverflowWhileGoingOnLineClosesThePortSoThatTheNextSevenGoesOnLine) {
  Program p;
  int initializations = 0;
  p.port.controller = [&](const std::string&) {
    // The flood answers the initialization itself, so the overflow comes before the link is up,
    // and the outcome is the opposite of an overflow on a command.
    if (++initializations == 1) return std::vector<Arrival>{{0.01, std::string(600, 'z')}};
    return std::vector<Arrival>{{0.05, ":01"}};
  };
  p.keyboard.type("7");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.text(24, 3, 4), " 69 ");
    EXPECT_EQ(p.session.onLine, 0);
    EXPECT_FALSE(p.port.isOpen()) << "off-line, so the port is closed";
    p.keyboard.type("k");
  });
  p.run();
  EXPECT_EQ(p.text(24, 66, 9), " Off-Line");
  p.keyboard.type("7");
  p.run();
  EXPECT_EQ(p.text(24, 66, 9), "  On-Line");
  EXPECT_EQ(p.session.onLine, 1);
  EXPECT_EQ(p.port.openedWith.size(), 2U) << "each 7 opened the port once";
  // The one close belongs to the failed attempt; after the second 7 the port stays open.
  EXPECT_EQ(p.port.closeCount, 1);
}

TEST(Recovery, AFloodWhileIdleIsNoticedByTheNextExchange) {
  Program p;
  p.port.controller = [](const std::string& received) {
    if (received.rfind("^D", 0) == 0) return std::vector<Arrival>{{0.05, ":01"}};
    return std::vector<Arrival>{};
  };
  p.keyboard.type("7");
  p.run();
  // Neither burst fills the queue of 512 alone, but together they make 600. Both are due before
  // the space, so the overflow happens while no exchange is reading.
  p.port.inject(1.0, std::string(300, 'a'));
  p.port.inject(2.0, std::string(300, 'b'));
  p.keyboard.typeAt(p.clock.now() + 3.0, " ");
  p.run();
  // No key is queued to end the wait, so the message is still on the screen after run().
  EXPECT_EQ(p.text(24, 3, 4), " 69 ");
}

TEST(Recovery, ATimeoutWhileSendingClosesThePortAndEndsTheTest) {
  Program p;
  p.port.controller = testing::answering(":01");
  p.keyboard.type("O7");
  p.run();
  // Set only once the link is up; set earlier, it would hit the initialization and not the
  // command.
  p.port.sendFailure = Failure::deviceTimeout;
  p.keyboard.type(" ");
  p.run();
  EXPECT_EQ(p.text(24, 3, 14), "Device Timeout");
  EXPECT_EQ(p.session.onLine, 0);
  EXPECT_FALSE(p.port.isOpen());
  // A repeat test that finishes writes "Pass Rate : " here. A timeout keeps the form, so blanks
  // mean the summary was not reached, not that the screen was cleared.
  EXPECT_EQ(p.text(23, 5, 12), "            ");  // no pass rate
}

TEST(Recovery, AVanishedDeviceEndsInItsNumberAndTheLinkOffLine) {
  Program p;
  p.port.controller = testing::answering(":01");
  p.keyboard.type("7");
  p.run();
  p.port.serviceFailure = Failure::deviceFault;
  p.keyboard.type("O ");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.text(24, 3, 4), " 25 ");
    EXPECT_NE(p.trimmedRow(24).find("Device fault"), std::string::npos);
    EXPECT_EQ(p.session.onLine, 0);
    EXPECT_FALSE(p.port.isOpen());
    p.keyboard.type("k");
  });
  p.run();
  EXPECT_TRUE(formIsDrawn(p));
  // The O was carried out before the space met the fault, and the restart keeps the mode.
  EXPECT_EQ(p.session.modeText, "Repeat");
}

TEST(Recovery, AClearedScreenShowsTheDeviceAndTheSystemsReasonOnRow22) {
  const std::string longPath = "/dev/serial/by-id/usb-" + std::string(80, 'x');
  const struct {
    Failure failure;
    std::string device;
    std::string reason;
    // Device and reason are joined by ": ", and an empty device leaves the reason alone. The long
    // path has 102 characters, so the 78 columns from 3 to 80 have no room for its reason.
    std::string row22;  // from column 3
    std::string row24;
  } cases[] = {
      {Failure::deviceUnavailable, "/dev/ttyUSB0", "No such file or directory",
       "/dev/ttyUSB0: No such file or directory", "Wrong Com Port"},
      {Failure::portInUse, "/dev/ttyS0", "held by another program",
       "/dev/ttyS0: held by another program", "Com Port is already opened"},
      {Failure::badPortSettings, "/dev/ttyS3", "Invalid argument", "/dev/ttyS3: Invalid argument",
       "Com Port does not exist"},
      {Failure::portNotOpen, "", "the port is not open", "the port is not open",
       "RS422 Card is not configured"},
      {Failure::permissionDenied, "/dev/ttyS1", "Permission denied",
       "/dev/ttyS1: Permission denied", " 70 Permission denied: /dev/ttyS1: Permission denied"},
      // Kept to the row, and a control code in a name shows as "?" rather than acting.
      {Failure::deviceUnavailable, longPath, "No such file or directory",
       (longPath + ": No such file or directory").substr(0, 78), "Wrong Com Port"},
      {Failure::deviceUnavailable, "/tmp/a\fb\n", "No such file or directory",
       "/tmp/a?b?: No such file or directory", "Wrong Com Port"},
      {Failure::permissionDenied, "/tmp/a\fb", "Permission denied", "/tmp/a?b: Permission denied",
       " 70 Permission denied: /tmp/a?b: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row22);
    Program p;
    p.port.openFailure = c.failure;
    p.port.failureDevice = c.device;
    p.port.failureReason = c.reason;
    p.keyboard.type("7");
    p.keyboard.whenIdle([&] {
      EXPECT_EQ(p.trimmedRow(22, 3), c.row22);
      EXPECT_EQ(p.trimmedRow(24, 3), c.row24);
      EXPECT_EQ(p.trimmedRow(25), "  Press any key to continue");
      for (int row = 1; row <= 21; ++row) EXPECT_EQ(p.trimmedRow(row), "") << row;
      EXPECT_EQ(p.trimmedRow(23), "");
      EXPECT_EQ(p.console.cell(22, 3).foreground, 14);
      EXPECT_EQ(p.console.cell(22, 3).background, 1);
      p.keyboard.type("k");
    });
    p.run();
    EXPECT_TRUE(formIsDrawn(p));
  }
}

TEST(Recovery, FailuresThatKeepTheFormLeaveRow22Alone) {
  Program p;
  p.port.openFailure = Failure::deviceTimeout;
  p.port.failureDevice = "/dev/ttyUSB0";
  p.port.failureReason = "data set ready is off";
  p.keyboard.type("7");
  p.keyboard.whenIdle([&] {
    EXPECT_EQ(p.trimmedRow(22), "");
    EXPECT_EQ(p.text(24, 3, 23), "Device Timeout         ");
    p.keyboard.type("k");
  });
  p.run();
}

}  // namespace
}  // namespace rs422
