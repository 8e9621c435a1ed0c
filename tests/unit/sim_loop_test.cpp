// SPDX-License-Identifier: MIT
#include "sim_loop.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>

#include "sim_device.hpp"

namespace rs422 {
namespace {

using namespace std::chrono_literals;

// The tool's side of the pseudo-terminal.
class ToolEnd {
 public:
  // Raw mode matters in both directions: with the usual terminal settings the driver would echo
  // the simulator's answers back to it and change carriage returns, which can be block checks.
  // O_NOCTTY keeps the device from becoming the test's controlling terminal.
  explicit ToolEnd(const std::string& path, speed_t speed = B9600)
      : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios raw{};
    tcgetattr(fd_, &raw);
    cfmakeraw(&raw);
    cfsetispeed(&raw, speed);
    cfsetospeed(&raw, speed);
    tcsetattr(fd_, TCSANOW, &raw);
  }
  ~ToolEnd() {
    if (fd_ >= 0) close(fd_);
  }
  ToolEnd(const ToolEnd&) = delete;
  ToolEnd& operator=(const ToolEnd&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // A failed ASSERT returns from this helper only; the calling test goes on and usually fails at
  // its next receive.
  void send(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything that arrives until `length` bytes have come or two seconds pass.
  std::string receive(std::size_t length) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (got.size() < length && std::chrono::steady_clock::now() < deadline) {
      pollfd watch{fd_, POLLIN, 0};
      // The short wait lets the loop look at its deadline about every 50 ms even when nothing
      // arrives.
      if (poll(&watch, 1, 50) <= 0) continue;
      // One read may bring more than was asked for. The surplus is kept, so an exact comparison
      // notices unexpected bytes that came along.
      char bytes[64];
      ssize_t count = read(fd_, bytes, sizeof bytes);
      if (count > 0) got.append(bytes, static_cast<std::size_t>(count));
    }
    return got;
  }

 private:
  int fd_;
};

class SimulatorOnPty : public testing::Test {
 protected:
  void SetUp() override { device_ = openPseudoTerminal(); }

  void start(const SimOptions& options) {
    // The options are copied into the fixture before the thread starts, since the thread works on
    // members and not on the caller's object.
    options_ = options;
    thread_ = std::thread([this] {
      // The thread writes result_ and log_ without a lock, so a test may read them only after
      // finish() has joined it.
      result_ = runSimulator(options_, device_, log_, [this] { return stop_.load(); });
    });
  }

  void TearDown() override {
    // Stop, join, close is the required order: closing first would take the device away from a
    // loop still using it. The joinable check covers tests that already called finish(). After a
    // failed ASSERT this is what ends the thread, because destroying a joinable std::thread
    // terminates the program.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    closeDevice(device_);
  }

  // Needs a started thread, as joining one that is not joinable throws.
  void finish() {
    stop_ = true;
    thread_.join();
  }

  SimOptions options_;
  SimDevice device_;
  std::ostringstream log_;
  // Set by the test's thread while the simulator's thread polls it, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  LoopResult result_;
};

TEST_F(SimulatorOnPty, AnswersAndKeepsServingAfterTheToolClosesTheDevice) {
  SimOptions options;
  options.wireTime = false;
  start(options);
  {
    // The block closes the tool's end before the next one opens. On Linux the other side of a pty
    // then sees a hangup, which the loop has to outlast instead of ending.
    ToolEnd tool(device_.path);
    ASSERT_TRUE(tool.isOpen());
    tool.send("^D^B01^E^Cb");
    EXPECT_EQ(tool.receive(3), ":01");
  }
  {
    ToolEnd tool(device_.path);      // a second run of the tool
    tool.send("\\WSP1+0006CR\r\n");  // block check 13, with the port's line feed
    EXPECT_EQ(tool.receive(9), "01SP0006\x06");
    tool.send("^BRSP1^Cb");
    EXPECT_EQ(tool.receive(8), ":01SP0006");
  }
  finish();
  EXPECT_EQ(result_.failure, "");
  EXPECT_EQ(result_.counters.messages, 3);
  EXPECT_EQ(result_.counters.replies, 3);
  // The line feed after the carriage return check counts neither as skipped here nor as part of
  // the message in the log, which ends in <0D>.
  EXPECT_EQ(result_.counters.skippedBytes, 0);
  std::string log = log_.str();
  EXPECT_NE(log.find("rx ^D^B01^E^Cb -> tx :01\n"), std::string::npos) << log;
  EXPECT_NE(log.find("rx \\WSP1+0006CR<0D> -> tx 01SP0006<06>\n"), std::string::npos) << log;
}

TEST_F(SimulatorOnPty, IdlesWithoutSpinningWhileNoToolIsOpen) {
  SimOptions options;
  start(options);
  // std::clock adds up processor time over all threads, so the sleeping test costs nearly nothing
  // and the figure belongs to the simulator. A loop that spins would use up to 0.5 s in this time.
  std::clock_t before = std::clock();
  std::this_thread::sleep_for(500ms);
  double cpuSeconds = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(cpuSeconds, 0.1);
  finish();
  EXPECT_EQ(result_.failure, "");
}

TEST_F(SimulatorOnPty, FloodFollowsTheAnswerToAnInitialization) {
  SimOptions options;
  options.floodBytes = 20;
  start(options);
  ToolEnd tool(device_.path);
  tool.send("*\\01?CR\n");
  // Three bytes of answer and 20 of flood make 23; reading them in one go also shows that the
  // answer comes first.
  std::string got = tool.receive(23);
  ASSERT_EQ(got.size(), 23U);
  EXPECT_EQ(got.substr(0, 3), "01\x06");
  finish();
  EXPECT_EQ(result_.counters.floodBytes, 20);
}

// The tool's rate is read from its side of the pty on every message: the right one gets the
// answer, a wrong one the bytes a UART at that rate samples of it, logged with the answer.
TEST_F(SimulatorOnPty, StrictLinkAnswersAtItsOwnRateOnly) {
  SimOptions options;
  options.wireTime = false;
  options.strictLink = true;
  options.baud = 2400;
  options.address = "42";
  start(options);
  {
    ToolEnd tool(device_.path, B2400);
    tool.send("^D^B42^E^Cb");
    EXPECT_EQ(tool.receive(3), ":42");
  }
  {
    // At 9600 one bit sent at 2400 lasts four of the reader's bit times, so the tool samples other
    // bytes than were sent.
    ToolEnd tool(device_.path, B9600);
    tool.send("^D^B42^E^Cb");
    // Asks for more than can come, so that the call waits its full two seconds and gathers the
    // whole garbled answer before the next message goes out.
    const std::string garbled = tool.receive(100);
    EXPECT_FALSE(garbled.empty());
    EXPECT_NE(garbled, ":42");
    tool.send("^D^B41^E^Cb");
    // A message for another address stays unanswered at the wrong rate too, without even garbled
    // bytes.
    EXPECT_EQ(tool.receive(1), "");
  }
  finish();
  EXPECT_NE(log_.str().find("(tool at 9600 baud, heard as sent at 2400: :42)"), std::string::npos)
      << log_.str();
}

}  // namespace
}  // namespace rs422
