// SPDX-License-Identifier: MIT
#include "scan/scan_run.hpp"

#include "link/exchange.hpp"
#include "link/on_line.hpp"
#include "link/unattended_handler.hpp"
#include "protocol/init_answer.hpp"
#include "scan/address_list.hpp"
#include "session/session_messages.hpp"

namespace rs422 {

namespace {

// Hands the recorder's notice on when there is one and somebody listens. It runs after each
// recorded probe and once more at the end of the scan.
void takeNotice(EventRecorder& recorder, const ScanHooks& hooks) {
  const std::string notice = recorder.takeNotice();
  if (!notice.empty() && hooks.notice) hooks.notice(notice);
}

// The hook may be left empty; that reads as 0, no signal.
int stopSignal(const ScanHooks& hooks) {
  return hooks.stopSignal ? hooks.stopSignal() : 0;
}

// The start settings with one link setting of the plan.
SessionState sessionAt(const SessionState& start, const LinkSetting& link) {
  SessionState s = start;
  s.baudText = link.baudText;
  s.parityLetter = link.parityLetter;
  s.dataBitsText = link.dataBitsText();
  s.protocolNumber = link.protocolNumber;
  s.blockCheckOn = link.blockCheck ? 1 : 0;
  return s;
}

// Runs one exchange and sorts its result into silent, noise or answer. The session is shared by
// the probes of one link setting: each call overwrites its address and initialization message and
// leaves the link settings alone.
Probe probeAddress(SerialPort& port, Clock& clock, ExchangeHandler& handler, SessionState& s,
                   const LinkSetting& link, int address, float probeWaitSeconds) {
  Probe probe;
  probe.link = link;
  probe.address = address;
  probe.portSettings = portSettingsText(s);
  s.addressText = addressText(address);
  // The message is built from the session, so the address has to be in it first.
  storeInitMessage(s);
  probe.sent = s.initMessage;
  // What waits already came after the probe before had read its reply.
  if (const std::int32_t stale = guarded(handler, [&] { return port.bytesWaiting(); }); stale > 0) {
    guarded(handler, [&] { return port.readBytes(stale); });
  }
  // The expected answer is made from the same protocol, address and block check as the message, so
  // a reply from another address or in another framing does not pass.
  ExchangeRequest request{s.initMessage, settlingSeconds(s.baudText), TestKind::repeat,
                          s.protocolNumber,
                          initAnswer(s.protocolNumber, s.addressText, link.blockCheck)};
  request.replyLimitSeconds = probeWaitSeconds;
  try {
    const ExchangeOutcome outcome = runExchange(port, clock, handler, request);
    probe.reply = outcome.reply;
    probe.responseSeconds = outcome.firstByteSeconds;
    // Without a reply the finding keeps its default, silent.
    if (outcome.replied) {
      probe.finding = outcome.verdict == Verdict::pass ? ProbeFinding::answer : ProbeFinding::noise;
    }
  } catch (const ExchangeLost&) {
    // The exchange was lost before its outcome was stored, so the reply stays empty and the time
    // 0. Only this loss is caught here: a LinkLost goes up to runScan and ends the scan.
    probe.finding = ProbeFinding::noise;
  }
  return probe;
}

ProbeEvent probeEvent(const Probe& probe) {
  ProbeEvent event;
  event.portSettings = probe.portSettings;
  event.protocolNumber = probe.link.protocolNumber;
  event.blockCheck = probe.link.blockCheck;
  event.address = probe.address;
  event.sent = probe.sent;
  event.finding = probe.finding;
  event.received = probe.reply;
  event.responseSeconds = probe.responseSeconds;
  return event;
}

// The probes of one link setting; false when the scan is to end.
bool probeLink(SerialPort& port, Clock& clock, UnattendedHandler& handler, EventRecorder& recorder,
               const ScanPlan& plan, const LinkSetting& link, const ScanHooks& hooks,
               ScanOutcome& outcome, double start) {
  // A fresh copy for each link setting, so nothing of the setting before carries over.
  SessionState s = sessionAt(plan.start, link);
  guarded(handler, [&] { port.openPort(portSettingsText(s)); });
  for (const int address : plan.addresses) {
    // Asked before each probe, so a signal lets the probe in flight finish and be recorded.
    if (const int signal = stopSignal(hooks); signal != 0) {
      outcome.end = ScanEnd::stopped;
      outcome.signal = signal;
      return false;
    }
    Probe probe = probeAddress(port, clock, handler, s, link, address, plan.probeWaitSeconds);
    // The count and the time are brought up to date before the hooks run, since the progress line
    // is drawn from this outcome.
    ++outcome.probes;
    outcome.seconds = clock.monotonicSeconds() - start;
    recorder.probed(probeEvent(probe));
    takeNotice(recorder, hooks);
    // Noted now because the next line may move the probe away; the event for the recorder was
    // copied from it earlier for the same reason.
    const bool answered = probe.finding == ProbeFinding::answer;
    // Silent probes are only counted, so whatever is in `finds` is an answer or noise.
    if (probe.finding != ProbeFinding::silent) outcome.finds.push_back(std::move(probe));
    if (hooks.probed) hooks.probed(outcome);
    // The answer is stored and reported before the scan ends on it.
    if (answered && plan.first) {
      outcome.end = ScanEnd::firstAnswer;
      return false;
    }
  }
  return true;
}

}  // namespace

// The cast makes the product 64 bits wide: 48 link settings times 99 addresses are 4752 probes.
std::uint64_t plannedProbes(const ScanPlan& plan) {
  return static_cast<std::uint64_t>(plan.links.size()) * plan.addresses.size();
}

// Opening and probing happen in probeLink, which sets the end when it stops early; closing happens
// here. However the scan ends, the outcome keeps the probes and finds made so far.
ScanOutcome runScan(SerialPort& port, Clock& clock, EventRecorder& recorder, const ScanPlan& plan,
                    const ScanHooks& hooks) {
  ScanOutcome outcome;
  // An overflow loses the probe in flight, which then shows as noise.
  UnattendedHandler handler(recorder, outcome.ioErrors);
  const double start = clock.monotonicSeconds();
  try {
    for (const LinkSetting& link : plan.links) {
      const bool goOn =
          probeLink(port, clock, handler, recorder, plan, link, hooks, outcome, start);
      // Closed before `goOn` is looked at, so a scan that stops early leaves no open port either.
      port.closePort();
      if (!goOn) break;
    }
  } catch (const LinkLost& lost) {
    // The failure is set together with this end, and scanEndingWords relies on that.
    outcome.end = ScanEnd::linkFailed;
    outcome.failure = lost.failure;
    port.closePort();
  }
  // A signal during the last probe still asks for the status of a signal.
  if (outcome.end == ScanEnd::completed) {
    if (const int signal = stopSignal(hooks); signal != 0) {
      outcome.end = ScanEnd::stopped;
      outcome.signal = signal;
    }
  }
  outcome.seconds = clock.monotonicSeconds() - start;
  takeNotice(recorder, hooks);
  return outcome;
}

}  // namespace rs422
