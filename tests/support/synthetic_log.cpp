// SPDX-License-Identifier: MIT
#include "support/synthetic_log.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "link/exchange_tally.hpp"
#include "link/pass_rate.hpp"
#include "project_version.hpp"

namespace rs422::testing {

namespace {

// The local time `micros` after `start`, within the same day and month for any test's log.
class SteppingClock {
 public:
  SteppingClock(const LocalTime& start, int step) : start_(start), step_(step) {}
  // The first call gives `start` itself, since the step is added after elapsed_ is read.
  LocalTime operator()() {
    LocalTime t = start_;
    std::int64_t micros = t.microsecond + elapsed_;
    elapsed_ += step_;
    t.microsecond = static_cast<int>(micros % 1'000'000);
    // Full seconds carry upwards. From 10:59:59.999990 with a step of 2500, the second call has
    // 1002490 micros: 2490 stay, one second carries, and 39600 seconds make 11:00:00.
    std::int64_t seconds = t.second + t.minute * 60 + t.hour * 3600 + micros / 1'000'000;
    // Days carry into the day alone and not into the month, so a log must end before its month
    // does.
    t.day += static_cast<int>(seconds / 86400);
    seconds %= 86400;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
  }

 private:
  LocalTime start_;
  int step_;
  std::int64_t elapsed_ = 0;
};

ExchangeEvent exchange(TestKind test, std::int64_t i) {
  ExchangeEvent e;
  e.test = test;
  // A repeated test numbers its attempts from 1, while i starts at 0.
  e.attempt = test == TestKind::single ? 1 : i + 1;
  e.sent = "^BRWH1^Cb";
  e.verdict = Verdict::pass;
  // splitmix64 of i: times that look random and are the same in every log.
  std::uint64_t z = static_cast<std::uint64_t>(i) + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  const std::uint64_t spread = (z ^ (z >> 31)) % 1500;
  // 1500 plus a spread of 0 to 1499, plus i in thousandths of a microsecond: between 1.5 and 3.1
  // ms.
  const double micros =
      1500.0 + static_cast<double>(spread) + static_cast<double>(i % 100'000) / 1000.0;
  // Every 50th exchange goes unanswered and leaves before any reply is filled in. This case comes
  // first, so i = 4849, which would also be a 97th, is a missing reply.
  if (i % 50 == 49) {
    e.verdict = Verdict::noReply;
    e.responseSeconds = 2.0;
    return e;
  }
  e.replied = true;
  e.responseSeconds = micros / 1e6;
  e.shownResponseTime = "0.00195";
  e.received = ":01WH7K2T";
  if (i % 97 == 96) {
    e.verdict = Verdict::fail;
    // The final T, 0x54, arrives as 0x14, with one bit lost, so the data differs from the expected
    // 7K2T.
    e.received = ":01WH7K2\x14";
  } else if (i % 211 == 210) {
    e.verdict = Verdict::error;
    e.received = "?0115";
    e.errorCode = "15";
    e.errorWords = "Block check does not match";
  }
  return e;
}

}  // namespace

void writeSyntheticLog(const JsonLinesLog::LineWriter& writeLine,
                       const std::vector<SyntheticRun>& runs, const LocalTime& start,
                       int stepMicroseconds) {
  JsonLinesLog log(writeLine, SteppingClock(start, stepMicroseconds));
  SessionState settings;
  resetSession(settings);
  // The data that the passing replies carry after ":01WH".
  settings.expectedData = "7K2T";
  log.started(kProjectVersion, settings, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"});
  LinkEvent online;
  online.portSettings = "COM1:9600,N,8,1,RS,LF";
  online.sent = "^D^B01^E^Cb";
  online.answered = true;
  online.answer = ":01";
  online.responseSeconds = 0.0018;
  log.linkChanged(online);
  for (const SyntheticRun& run : runs) {
    // A new tally for each run keeps its closing record to that run's own exchanges.
    ExchangeTally tally;
    for (std::int64_t i = 0; i < run.exchanges; ++i) {
      const ExchangeEvent e = exchange(run.test, i);
      tally.count(e);
      log.exchanged(e);
    }
    // Single exchanges are no repeat, so no end of one is logged.
    if (run.test == TestKind::single) continue;
    log.repeatEnded(repeatEnd(tally, passRateText(tally.passes, tally.attempts)));
  }
  log.ended(0, std::nullopt);
}

std::optional<std::string> writeSyntheticLogFile(const std::string& path,
                                                 const std::vector<SyntheticRun>& runs,
                                                 const LocalTime& start) {
  // Binary mode keeps each line end a single line feed on Windows too.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path + ": " + std::strerror(errno);
  std::optional<std::string> failed;
  writeSyntheticLog(
      [&](std::string_view line) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
            std::fputc('\n', file) == EOF) {
          failed = path + ": " + std::strerror(errno);
        }
        // Once set, the failure is returned for every later line as well, even if that line is
        // written.
        return failed;
      },
      runs, start);
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here; an
  // earlier failure is kept.
  if (std::fclose(file) != 0 && !failed) failed = path + ": " + std::strerror(errno);
  return failed;
}

}  // namespace rs422::testing
