// SPDX-License-Identifier: MIT
// A scan: the initialization message to every address at every link setting of its plan,
// link settings outside and addresses inside, and what came back. The port opens once for
// each link setting and closes before the next, so the wait for data set ready at its
// opening comes once a setting.
//
//   runScan - the probes in order, until all ran, the first answer (when asked), a
//             termination signal, or a failure of the port. A probe is one exchange of the
//             initialization message with the probe wait as its reply limit; bytes already
//             waiting before it belong to the probe before and are dropped. Its reply is
//             the answer when it is the initialization answer for the address probed, in
//             the framing probed (protocol/init_answer.hpp), and noise otherwise
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "platform/failure.hpp"
#include "platform/serial_port.hpp"
#include "scan/link_order.hpp"
#include "session/event_recorder.hpp"
#include "session/session_state.hpp"

namespace rs422 {

struct ScanPlan {
  SessionState start;  // the start settings: the port name and the framing marks
  std::vector<LinkSetting> links;
  std::vector<int> addresses;
  float probeWaitSeconds = 0.5F;
  bool first = false;  // stop at the first answer
};

struct Probe {
  LinkSetting link;
  int address = 0;
  Text portSettings;  // "COM1:2400,N,8,1,RS,LF"
  Text sent;
  ProbeFinding finding = ProbeFinding::silent;
  Text reply;                    // every byte read after the settling time
  double responseSeconds = 0.0;  // monotonic, from just after the send to the first byte
};

enum class ScanEnd {
  completed,    // every probe ran
  firstAnswer,  // --first: an answer came
  stopped,      // a termination signal, after the probe in flight
  linkFailed,   // the port could not be opened, or failed
};

struct ScanOutcome {
  std::vector<Probe> finds;  // the answers and the noise, in the order probed
  std::uint64_t probes = 0;  // probes that ran
  std::uint64_t ioErrors = 0;
  ScanEnd end = ScanEnd::completed;
  int signal = 0;                          // stopped: the signal
  std::optional<PlatformFailure> failure;  // linkFailed: what failed
  double seconds = 0.0;                    // monotonic, from the first opening to the end
};

struct ScanHooks {
  std::function<int()> stopSignal;                 // a termination signal noted, or 0
  std::function<void(const ScanOutcome&)> probed;  // after every probe
  std::function<void(std::string_view)> notice;    // the exchange log's one notice
};

ScanOutcome runScan(SerialPort& port, Clock& clock, EventRecorder& recorder, const ScanPlan& plan,
                    const ScanHooks& hooks);

// The probes of a plan: its link settings times its addresses.
std::uint64_t plannedProbes(const ScanPlan& plan);

}  // namespace rs422
