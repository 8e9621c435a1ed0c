// SPDX-License-Identifier: MIT
#include "report/report_builder.hpp"

#include <algorithm>
#include <utility>

namespace rs422 {

std::string settingsSummary(std::string_view protocol, std::string_view blockCheck,
                            std::string_view address, std::string_view command,
                            std::string_view mnemonic, std::string_view value) {
  std::string text(protocol);
  text += ", block check ";
  text += blockCheck;
  text += ", address ";
  text += address;
  // Any command but W is worded as a read, and its value is left out. W with mnemonic SP and value
  // 100 ends in ", write SP 100".
  text += command == "W" ? ", write " : ", read ";
  text += mnemonic;
  if (command == "W") {
    text += " ";
    text += value;
  }
  return text;
}

void ReportBuilder::sessionStarted(const LocalTime& time, std::string_view source,
                                   std::string_view version, std::string_view settings) {
  // Runs still open belong to the session before, so they are closed at its last event and not at
  // the new start time. This must come before the source and settings are replaced.
  if (last_) closeSession(*last_, "the log ends without the program's end");
  // Sessions are numbered within one source: two in the first log are 1 and 2, and the next log
  // begins again at 1.
  session_ = source == source_ ? session_ + 1 : 1;
  source_ = source;
  version_ = version;
  settings_ = settings;
  port_.clear();
  device_.clear();
  last_ = time;
}

void ReportBuilder::linkChanged(const LocalTime& time, bool goingOnLine, bool answered,
                                std::string_view port, std::string_view device) {
  port_ = port;
  device_ = device;
  last_ = time;
  // Going on-line without an answer leaves an outage open, as the link does not work yet.
  if (goingOnLine && answered) {
    for (std::optional<OpenRun>* run : {&repeat_, &single_}) {
      if (*run) endOutage(**run, time);
    }
  }
}

// Copies the session's and link's present state into the run, so later changes of port or device
// do not alter it. The order number lets finish sort by start, although runs close in another
// order.
ReportBuilder::OpenRun ReportBuilder::open(RunKind kind, const LocalTime& time) {
  OpenRun run;
  RunFigures& f = run.figures;
  f.kind = kind;
  f.source = source_;
  f.session = std::max(session_, 1);
  f.version = version_;
  f.settings = settings_;
  f.port = port_;
  f.device = device_;
  f.start = time;
  f.end = time;
  run.order = opened_++;
  run.lastMs = millisecondsAtOffset(time, time.utcOffsetSeconds);
  return run;
}

// Call it with events in log order, as it also moves the run's end. With lastMs at 1000, a time of
// 900 gives 1000 again, while the end still takes the time as logged.
double ReportBuilder::wallOf(OpenRun& run, const LocalTime& time) {
  // On the clock of the run's start offset, and never backwards: a clock that is set back
  // draws its exchanges at the last time shown.
  run.lastMs = std::max(run.lastMs, millisecondsAtOffset(time, run.figures.start.utcOffsetSeconds));
  run.figures.end = time;
  return run.lastMs;
}

void ReportBuilder::beginOutage(OpenRun& run, const LocalTime& time) {
  ++run.figures.linkOutages;
  // Further failures during an open outage keep its first start, so one band covers them; the
  // count above still rises.
  if (!run.outageFrom) run.outageFrom = wallOf(run, time);
}

void ReportBuilder::endOutage(OpenRun& run, const LocalTime& time) {
  if (!run.outageFrom) return;
  const double to = wallOf(run, time);
  std::vector<Outage>& outages = run.figures.outages;
  if (outages.size() < kMostOutages) {
    outages.push_back({*run.outageFrom, to});
  } else {
    outages.back().toMs = to;  // the last band takes in every later outage
  }
  run.outageFrom.reset();
}

void ReportBuilder::add(OpenRun& run, const LocalTime& time, const ExchangeEvent& exchange) {
  RunFigures& f = run.figures;
  // Shows the first message that was sent on-line; later ones do not replace it.
  if (f.sent.empty() && !exchange.offLine) f.sent = exchange.sent;
  const double wall = wallOf(run, time);
  // An overflow lost the reply: the log holds a failure with nothing received.
  if (exchange.verdict == Verdict::fail && !exchange.replied && !exchange.offLine) {
    f.tally.countLost();
    run.buckets.addLost(wall);
    return;
  }
  f.tally.count(exchange);
  run.buckets.add(wall, exchange);
  // emplace keeps the words first seen with a code.
  if (!exchange.errorCode.empty()) f.errorWords.emplace(exchange.errorCode, exchange.errorWords);
  if (exchange.replied && microsecondsOf(exchange.responseSeconds) > kLateMicroseconds) ++f.late;
}

void ReportBuilder::exchanged(const LocalTime& time, const ExchangeEvent& exchange) {
  // Taken before last_ moves on, so a run that is closed below ends at the event before this
  // exchange and not at the start of the next run.
  const LocalTime before = last_.value_or(time);
  last_ = time;
  if (exchange.test == TestKind::single) {
    if (!single_) single_ = open(RunKind::single, time);
    add(*single_, time, exchange);
    return;
  }
  const RunKind kind = exchange.test == TestKind::batch ? RunKind::batch : RunKind::repeat;
  // Attempt 1 marks a new run even when the kind is the same, for a log in which the end of the
  // former run is missing.
  if (repeat_ && (repeat_->figures.kind != kind || exchange.attempt == 1)) {
    close(repeat_, before, "the next run began without its end in the log");
  }
  if (!repeat_) repeat_ = open(kind, time);
  add(*repeat_, time, exchange);
}

// A late reply was discarded after an exchange of its run: no exchange of its own.
void ReportBuilder::lateReplied(const LocalTime& time, TestKind test) {
  last_ = time;
  std::optional<OpenRun>& run = test == TestKind::single ? single_ : repeat_;
  if (!run) return;
  ++run->figures.late;
  run->buckets.addLate();
}

void ReportBuilder::failureHandled(const LocalTime& time, const FailureEvent& failure) {
  last_ = time;
  constexpr std::int16_t kDeviceIoError = 57;
  // Counted for the repeated test or batch run if one is open, otherwise for the single tests. It
  // cuts no run.
  if (failure.number == kDeviceIoError) {
    if (repeat_) {
      ++repeat_->figures.tally.ioErrors;
    } else if (single_) {
      ++single_->figures.tally.ioErrors;
    }
    return;
  }
  if (failure.linkClosed && single_) beginOutage(*single_, time);
  if (!repeat_) return;
  // The form's recovery ends a repeated test at every failure but the device I/O error; a
  // batch run goes on after an overflow and ends when the link is closed.
  const bool ends = repeat_->figures.kind == RunKind::repeat || failure.linkClosed;
  if (!ends) return;
  // Begun before the close, which ends it at the same time. The run thus keeps an outage of no
  // length, which the page still draws two pixels wide.
  if (failure.linkClosed) beginOutage(*repeat_, time);
  const std::string ending =
      "cut by failure " + std::to_string(failure.number) + ": " + std::string(failure.words);
  close(repeat_, time, ending);
}

void ReportBuilder::repeatEnded(const LocalTime& time) {
  last_ = time;
  close(repeat_, time, "ran to its end");
}

void ReportBuilder::sessionEnded(const LocalTime& time, int status, std::optional<int> signal) {
  last_ = time;
  closeSession(time, signal ? "the program was stopped by signal " + std::to_string(*signal)
                            : "the program ended with status " + std::to_string(status));
}

// Does nothing without an open run, so callers need not ask. The outage is ended before the
// figures are moved out, and the run is reset last because f refers into it.
void ReportBuilder::close(std::optional<OpenRun>& run, const LocalTime& time, std::string ending) {
  if (!run) return;
  wallOf(*run, time);
  endOutage(*run, time);
  RunFigures& f = run->figures;
  f.ending = std::move(ending);
  f.exchangesPerBucket = run->buckets.perBucket();
  f.buckets = run->buckets.figures();
  done_.emplace_back(run->order, std::move(f));
  run.reset();
}

void ReportBuilder::closeSession(const LocalTime& time, const std::string& ending) {
  close(repeat_, time, ending);
  close(single_, time, ending);
}

std::vector<RunFigures> ReportBuilder::finish() {
  if (last_) closeSession(*last_, "the log ends without the program's end");
  // Single tests stay open for the whole session and so close after repeated runs that began
  // later; sorting by the order number puts the runs back in order of their start.
  std::stable_sort(done_.begin(), done_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RunFigures> runs;
  runs.reserve(done_.size());
  for (auto& [order, figures] : done_) runs.push_back(std::move(figures));
  done_.clear();
  return runs;
}

}  // namespace rs422
