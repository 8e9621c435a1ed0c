// SPDX-License-Identifier: MIT
// One exchange on the link: send a message, wait for the first byte of the reply up to the
// reply limit, settle, read every byte waiting, and judge the reply. It draws nothing, reads
// no key and touches no session; what it found comes back as one ExchangeOutcome.
//
// A front end runs one like this:
//
//   ExchangeRequest request{message, settlingSeconds(baudText), TestKind::repeat,
//                           protocolNumber, expectedReply};
//   const ExchangeOutcome outcome = runExchange(port, clock, handler, request);
//   if (outcome.replied) show(outcome.reply, outcome.responseSeconds, outcome.verdict);
//
// The handler hears what happens during the exchange: `failed` gets every platform failure
// (return to perform the failed operation again, throw to abandon the exchange),
// `replyAwaited` comes once the message is out, before the wait, for a front end that shows
// its screen then, and `lateBytes` gets every byte that came too late to be a reply.
//
// Late bytes. Replies carry no id, so a byte is taken for a reply only inside its exchange:
// bytes found waiting before a send belong to an earlier exchange (a reply later than the
// limit and the grace, or the tail of a long answer that came after the read) and are
// discarded before the send; after an exchange that ended with no reply, the port is listened
// to for a grace (lateGraceSeconds) before the next send, and a reply that comes in it is
// that exchange's late reply, read after its settling time and discarded. Neither is ever a
// reply nor a pass. A reply later than the limit plus the grace can still be taken for the
// next exchange's. The verdict is judgeReply (link/verdict.hpp); the counts of a run of
// exchanges are an ExchangeTally (link/exchange_tally.hpp), and the log's event of an
// exchange is exchangeEvent (link/exchange_event.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/failure.hpp"
#include "platform/serial_port.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

inline constexpr float kReplyLimitSeconds = 2.0F;
inline constexpr float kLateGraceSeconds = 1.0F;  // the form's, and a batch run's default

struct LateBytes {
  std::string bytes;
  bool beforeSend = false;  // found waiting before this exchange's send: an earlier one's
  // From the send of the exchange they belong to until their first byte was seen (before a
  // send: until they were found, at most that); negative when that send is not known.
  double firstByteSeconds = -1.0;
};

class ExchangeHandler {
 public:
  virtual ~ExchangeHandler() = default;
  virtual void failed(const PlatformFailure& failure) = 0;
  virtual void replyAwaited() {}
  virtual void lateBytes(const LateBytes&) {}
};

struct ExchangeRequest {
  std::string message;                           // the bytes that go out
  float settlingSeconds = 0;                     // after the first byte, before the read
  TestKind test = TestKind::single;              // the test that judges the reply
  std::int16_t protocolNumber = 1;               // where an error reply carries its code
  std::string expectedReply;                     // the repeated test's and the batch run's pass
  float replyLimitSeconds = kReplyLimitSeconds;  // a scan's probe waits less
  float lateGraceSeconds = 0.0F;                 // listened to after a missing reply; 0: not at all
  double previousSendSeconds = -1.0;             // monotonic send of the exchange before, if any
  // Asked before every wait for the first byte: a signal (not 0) ends the wait as if the limit
  // had passed. Going on-line waits for no answer once a stop was asked for.
  std::function<int()> stopSignal{};
};

struct ExchangeOutcome {
  bool replied = false;           // a first byte came within the reply limit
  std::string reply;              // every byte waiting after the settling time
  float responseSeconds = 0.0F;   // on the time-of-day clock, as the form shows it
  double firstByteSeconds = 0.0;  // the same span on the monotonic clock, at full resolution
  double sentSeconds = 0.0;       // monotonic, just after the send
  Verdict verdict = Verdict::noReply;
  std::string errorCode;  // where the reply carries the controller's error marker
};

// The time the link settles after the first byte, by the baud rate.
float settlingSeconds(std::string_view baudText);

ExchangeOutcome runExchange(SerialPort& port, Clock& clock, ExchangeHandler& handler,
                            const ExchangeRequest& request);

// Runs a platform operation; a failure goes to the handler, and the operation is performed
// again as long as the handler returns.
template <typename Operation>
auto guarded(ExchangeHandler& handler, Operation operation) -> decltype(operation()) {
  return retriedOnFailure([&handler](const PlatformFailure& failure) { handler.failed(failure); },
                          operation);
}

}  // namespace rs422
