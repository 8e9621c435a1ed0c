// SPDX-License-Identifier: MIT
// What the run tells its exchange log, as it happens. The core reports each event through
// the Context's recorder and never formats a record itself. NullRecorder keeps nothing: it
// serves the runs that record nothing, and a test's recorder that keeps only some events
// derives from it.
// Every event is pure, with no default: a recorder that does not say what it does with an
// event does not build, so an event added here cannot be lost in silence.
//
//   linkChanged     - going on-line (answered or not) and going off-line by the key
//   exchanged       - one exchange of a single or a repeated test or of a batch run, with
//                     its verdict
//   failureHandled  - a failure that the recovery takes over
//   lateReplied     - bytes that came too late to be a reply, discarded
//   repeatEnded     - the counts and response times of a repeated test that ran to its end,
//                     or of a batch run
//   probed          - one probe of a scan: the initialization message to one address at one
//                     link setting, and what came back
//   outageEnded     - a batch run's outage with --reconnect: when, how long, which failure,
//                     and whether the link came back
//   takeNotice      - once, the words for a log that could not be written; empty otherwise
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/response_statistics.hpp"
#include "session/session_state.hpp"

namespace rs422 {

struct LinkEvent {
  bool goingOnLine = true;  // false: off-line by the key; nothing is sent then
  Text portSettings;        // "COM1:9600,N,8,1,RS,LF"
  Text sent;                // the initialization message
  bool answered = false;
  Text answer;
  double responseSeconds = 0.0;  // monotonic, from just after the send to the first byte
};

enum class TestKind { single, repeat, batch };
enum class Verdict { pass, fail, noReply, error };

struct ExchangeEvent {
  TestKind test = TestKind::single;
  std::int64_t attempt = 1;
  Text portSettings;     // of the open port; empty: the link was off-line
  bool offLine = false;  // nothing was sent: the link was off-line
  Text sent;
  bool replied = false;
  Text received;
  std::optional<Text> shownResponseTime;  // as the form shows it, where it shows one
  double responseSeconds = 0.0;           // monotonic
  Verdict verdict = Verdict::noReply;
  Text errorCode;   // where the reply carries the controller's error marker
  Text errorWords;  // the code in words, where the table has them
};

// Bytes that came too late to be a reply, discarded: the late reply of an exchange without
// one, heard in the grace after it, or bytes found waiting before a send.
struct LateEvent {
  TestKind test = TestKind::single;
  std::int64_t attempt = 0;  // the exchange they followed; 0: the initialization message
  Text bytes;
  bool beforeSend = false;
  double firstByteSeconds = -1.0;  // monotonic, from that exchange's send; negative: unknown
};

struct FailureEvent {
  std::int16_t number = 0;
  Text words;  // as the recovery shows them
  Text device;
  Text reason;
  bool linkClosed = false;  // the recovery closes the port and puts the link off-line
};

struct RepeatEndEvent {
  std::int64_t attempts = 0;
  std::int64_t passes = 0;
  std::int64_t failures = 0;
  std::int64_t noReplies = 0;
  std::int64_t lateReplies = 0;
  Text shownPassRate;  // as the form shows it: "###.##"; a batch run's to two decimals
  ResponseSummary responseMicroseconds;
  // What ended it, when not its count or a key: "failure", "signal" (a batch run's ending
  // says its own); empty otherwise.
  Text endedBy;
};

// What a scan's probe found: the initialization answer for the address probed, other bytes,
// or nothing within the probe wait.
enum class ProbeFinding { silent, answer, noise };

struct ProbeEvent {
  Text portSettings;  // "COM1:2400,N,8,1,RS,LF"
  std::int16_t protocolNumber = 1;
  bool blockCheck = false;
  int address = 0;
  Text sent;
  ProbeFinding finding = ProbeFinding::silent;
  Text received;
  double responseSeconds = 0.0;  // monotonic, from just after the send to the first byte
};

struct OutageEvent {
  std::int64_t attempt = 0;  // the attempt in flight, lost to it
  double startSeconds = 0;   // into the run
  double seconds = 0;        // until on-line again, or until the wait ended
  FailureEvent failure;      // what closed the port
  bool recovered = false;
};

class EventRecorder {
 public:
  virtual ~EventRecorder() = default;
  virtual void linkChanged(const LinkEvent& event) = 0;
  virtual void exchanged(const ExchangeEvent& event) = 0;
  virtual void failureHandled(const FailureEvent& event) = 0;
  virtual void repeatEnded(const RepeatEndEvent& event) = 0;
  virtual void lateReplied(const LateEvent& event) = 0;
  virtual void probed(const ProbeEvent& event) = 0;        // only a scan probes
  virtual void outageEnded(const OutageEvent& event) = 0;  // only a batch run with --reconnect
  virtual std::string takeNotice() = 0;
};

class NullRecorder : public EventRecorder {
 public:
  void linkChanged(const LinkEvent&) override {}
  void exchanged(const ExchangeEvent&) override {}
  void failureHandled(const FailureEvent&) override {}
  void repeatEnded(const RepeatEndEvent&) override {}
  void lateReplied(const LateEvent&) override {}
  void probed(const ProbeEvent&) override {}
  void outageEnded(const OutageEvent&) override {}
  std::string takeNotice() override { return {}; }
};

}  // namespace rs422
