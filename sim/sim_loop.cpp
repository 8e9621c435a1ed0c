// SPDX-License-Identifier: MIT
#include "sim_loop.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "controller.hpp"
#include "fault_schedule.hpp"
#include "message_framer.hpp"
#include "output_schedule.hpp"
#include "tool_side.hpp"
#include "uart_frames.hpp"

namespace rs422 {
namespace {

using std::chrono::milliseconds;

// Also bounds how long a stop request can go unnoticed while the line is quiet.
constexpr milliseconds kLongestWait{100};
// A pty with no slave open answers EIO at once; this pause keeps that from spinning.
constexpr milliseconds kHangUpPause{20};

// Runs on one thread around one descriptor. Replies and floods aren't written where they arise but
// are added to output_ with a due time; send() later writes what is due. Delays, floods and pacing
// therefore share one order.
class Simulator {
 public:
  // Options, device and log are kept as references and must outlive the simulator. Without wire
  // time the character time is 0, which turns pacing off.
  Simulator(const SimOptions& options, const SimDevice& device, std::ostream& log)
      : options_(options),
        device_(device),
        log_(log),
        faults_(options.faults),
        output_(options.wireTime ? characterTime(options.baud, options.parity, options.dataBits)
                                 : std::chrono::nanoseconds(0)) {
    state_.address = options.address;
    state_.values = startValues();
    // Applied over the start values in the order given, so for a mnemonic named twice the later
    // text stays.
    for (const auto& [mnemonic, text] : options.values) state_.values[mnemonic] = text;
    state_.forcedError = options.errorCode;
    state_.onlyProtocol = options.protocol;
    state_.blockCheck = options.blockCheck;
    // A periodic flood needs both a size and a period, and first comes one full period after the
    // start. With no period, answer() floods after initializations instead.
    if (options.floodBytes > 0 && options.floodEveryMs > 0) {
      nextFlood_ = SimClock::now() + milliseconds(options.floodEveryMs);
    }
  }

  LoopResult run(const std::function<bool()>& stopRequested) {
    while (failure_.empty() && !stopRequested()) step();
    return LoopResult{counters_, failure_};
  }

 private:
  // One round: wait, read, add a flood that is due, then write. Reading comes before writing, so a
  // reply with no delay can go out in the same round when pacing is off.
  void step() {
    SimClock::time_point now = SimClock::now();
    // POLLOUT is asked for only after a write was refused. An idle line is nearly always writable,
    // and poll() would return at once each time.
    pollfd watch{device_.fd, static_cast<short>(POLLIN | (awaitWritable_ ? POLLOUT : 0)), 0};
    int ready = poll(&watch, 1, timeoutMs(now));
    if (ready < 0) {
      // A signal isn't a failure; returning lets run() ask stopRequested right away.
      if (errno != EINTR) failure_ = std::string("poll: ") + std::strerror(errno);
      return;
    }
    // Input goes first: when POLLIN and POLLHUP come together, the bytes already received are
    // still read.
    if ((watch.revents & POLLIN) != 0) {
      receive();
    } else if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      hangUp("hang-up");
    }
    if ((watch.revents & POLLOUT) != 0) awaitWritable_ = false;
    // poll() may have slept, so the time taken before it is too old to judge what is due.
    now = SimClock::now();
    flood(now);
    if (!awaitWritable_) send(now);
  }

  int timeoutMs(SimClock::time_point now) const {
    SimClock::time_point wake = now + kLongestWait;
    // While the device refuses bytes, the next send is left out. Its time may have passed already,
    // and a timeout of 0 would make the loop spin until POLLOUT comes.
    if (auto due = output_.nextSend(); due && !awaitWritable_) wake = std::min(wake, *due);
    if (nextFlood_) wake = std::min(wake, *nextFlood_);
    if (wake <= now) return 0;
    // Rounded up, so that a wake-up never comes before its time and loops idle.
    auto waitUs = std::chrono::duration_cast<std::chrono::microseconds>(wake - now).count();
    // For example, 1500 us gives (1500 + 999) / 1000 = 2 ms, while exactly 1000 us stays 1 ms.
    return static_cast<int>((waitUs + 999) / 1000);
  }

  // On a pty the loop goes on after a pause, since the tool may open it again. On a serial port
  // the text set here ends run().
  void hangUp(const char* what) {
    if (device_.pseudoTerminal) {
      std::this_thread::sleep_for(kHangUpPause);
    } else {
      failure_ = device_.path + ": " + what;
    }
  }

  void receive() {
    char bytes[512];
    // Reads once per round; anything beyond 512 bytes stays queued, and the next poll() reports
    // it.
    ssize_t count = read(device_.fd, bytes, sizeof bytes);
    if (count < 0) {
      if (errno == EAGAIN || errno == EINTR) return;
      if (errno == EIO) return hangUp("read: input/output error");
      failure_ = device_.path + ": read: " + std::strerror(errno);
      return;
    }
    if (count == 0) return hangUp("end of file");
    for (FramerEvent& event :
         framer_.feed(std::string_view(bytes, static_cast<std::size_t>(count)))) {
      std::string stamp = timeStamp(std::chrono::system_clock::now());
      // Skipped bytes are logged before the message because they came before it.
      if (!event.skipped.empty()) {
        counters_.skippedBytes += static_cast<long>(event.skipped.size());
        log_ << skippedLine(stamp, event.skipped) << std::endl;
      }
      if (event.message) answer(stamp, *event.message);
    }
  }

  void answer(const std::string& stamp, const FramedMessage& message) {
    // One time for the whole reply: the offsets of all its chunks count from here.
    SimClock::time_point now = SimClock::now();
    Answer answer = answerMessage(state_, message);
    // Must come before planReply(), so that faults act on the bytes as the tool would hear them.
    // It can also turn the answer silent, and then no reply is planned.
    if (options_.strictLink && device_.pseudoTerminal && !answer.silent) heardByTool(answer);
    ReplyPlan plan;
    if (!answer.silent) plan = faults_.planReply(answer.reply);
    for (ReplyChunk& chunk : plan.chunks) output_.add(now + chunk.offset, chunk.bytes);
    if (!answer.silent && message.kind == MessageKind::initialization && options_.floodBytes > 0 &&
        options_.floodEveryMs == 0) {
      // Due together with the last chunk but added after it. The schedule keeps the order of
      // adding for equal times, so the flood follows the reply.
      milliseconds after = plan.chunks.empty() ? milliseconds(0) : plan.chunks.back().offset;
      addFlood(now + after);
    }
    countExchange(counters_, answer, plan);
    log_ << exchangeLine(stamp, message, answer, plan) << std::endl;
  }

  // A reply at the wrong rate reaches the tool as its UART samples it. A real port's UART
  // does this itself; on a pty the tool's rate is read from its side.
  void heardByTool(Answer& answer) const {
    const UartFrame own{options_.baud, options_.parity, options_.dataBits};
    const std::optional<UartFrame> tool = toolSideFrame(device_.fd);
    if (!tool) {
      answer = Answer{true, "", "", "tool at a rate unknown here"};
      return;
    }
    // At equal rates the reply stays as it is, even if parity or data bits differ.
    if (tool->baud == own.baud) return;
    // The note has to be built before the reply is replaced below, as it shows the bytes as sent.
    answer.note += (answer.note.empty() ? "" : ", ") + std::string("tool at ") +
                   std::to_string(tool->baud) + " baud, heard as sent at " +
                   std::to_string(own.baud) + ": " + shownBytes(answer.reply);
    answer.reply = receivedAs(answer.reply, own, *tool);
  }

  void addFlood(SimClock::time_point due) {
    std::string bytes = faults_.floodBytes(options_.floodBytes);
    // Counted when scheduled, not when written.
    counters_.floodBytes += static_cast<long>(bytes.size());
    output_.add(due, std::move(bytes));
  }

  void flood(SimClock::time_point now) {
    if (!nextFlood_ || now < *nextFlood_) return;
    addFlood(now);
    milliseconds every(options_.floodEveryMs);
    *nextFlood_ += every;
    // Periods missed are left out, not made up in a burst. With a period of 100 ms, a flood due at
    // 1000 and handled at 1250 would next be due at 1100, which has passed, so it moves to 1350.
    if (*nextFlood_ <= now) *nextFlood_ = now + every;
  }

  void send(SimClock::time_point now) {
    // takeReady() removes these bytes from the schedule, so whatever write() doesn't accept has to
    // be given back below.
    std::string bytes = output_.takeReady(now);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t count = write(device_.fd, bytes.data() + done, bytes.size() - done);
      if (count >= 0) {
        done += static_cast<std::size_t>(count);
        continue;
      }
      if (errno == EINTR) continue;
      // Done before the error is told apart, so a full buffer or a closed pty loses no bytes. They
      // return to the front of the schedule and are tried again.
      output_.putBack(now, std::string_view(bytes).substr(done));
      if (errno == EAGAIN) {
        awaitWritable_ = true;
      } else if (errno == EIO) {
        hangUp("write: input/output error");
      } else {
        failure_ = device_.path + ": write: " + std::strerror(errno);
      }
      return;
    }
  }

  const SimOptions& options_;
  const SimDevice& device_;
  std::ostream& log_;
  ControllerState state_;
  MessageFramer framer_;
  FaultSchedule faults_;
  OutputSchedule output_;
  SimCounters counters_;
  // Empty when there is no periodic flood.
  std::optional<SimClock::time_point> nextFlood_;
  bool awaitWritable_ = false;
  // Also the loop's end condition: run() stops once it is no longer empty.
  std::string failure_;
};

}  // namespace

LoopResult runSimulator(const SimOptions& options, const SimDevice& device, std::ostream& log,
                        const std::function<bool()>& stopRequested) {
  Simulator simulator(options, device, log);
  return simulator.run(stopRequested);
}

}  // namespace rs422
