// SPDX-License-Identifier: MIT
#include "link/test_runs.hpp"

#include <string>

#include "link/attempt.hpp"
#include "link/exchange_record.hpp"
#include "platform/number_text.hpp"
#include "protocol/reply_interpretation.hpp"
#include "screen/form.hpp"
#include "session/key_wait.hpp"
#include "session/recorder_notice.hpp"
#include "session/response_statistics.hpp"

namespace rs422 {

namespace {

// Runs the form's two tests: a single exchange whose reply is interpreted, or a loop of attempts
// with running counts. Both blank their rows, send and wait, draw the outcome from the session's
// fields and then record the exchange. The loop also gathers monotonic response times, which go
// with the counts into one closing event for the recorder.
void writeAt(Console& console, int row, int column, std::string_view text) {
  console.moveCursor(row, column);
  console.writeText(text);
}

// Rows 17 to 23, columns 5 to 60: where the tests write. A test starts on them blank, so that
// nothing an earlier test left reads as part of its figures; the on-line status at column 64
// stays.
void blankTestRows(Console& console) {
  console.setColour(14, 1);
  for (int row = 17; row <= 23; ++row) writeAt(console, row, 5, std::string(56, ' '));
}

// Both tests record through here, so showRecorderNotice runs after each exchange and not just at
// the end of a long run.
void recordExchange(Context& ctx, const ExchangeEvent& event) {
  ctx.recorder.exchanged(event);
  showRecorderNotice(ctx);
}

// Expects a reply to be in the session already. With an error text the method returns early, so no
// response time is drawn.
void showSingleReply(Context& ctx) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  writeAt(console, 17, 5, "Received message");
  interpretReply(s);
  if (!s.replyErrorText.empty()) {
    writeAt(console, 17, 28, s.replyText);
    console.writeText("     ");
    // Column 40 leaves 12 columns for the reply that starts at 28; the error text is drawn over
    // anything longer.
    writeAt(console, 17, 40, s.replyErrorText);
    return;
  }
  writeAt(console, 17, 28, s.replyText);
  console.writeText("      ");
  writeAt(console, 18, 5, "Response time ");
  console.moveCursor(18, 28);
  console.writeNumber(s.responseSeconds, true);
}

// Counts any verdict other than pass as a failure. runRepeatTest sends noReply to countNoReply
// instead, so it does not arrive here.
void countReply(Context& ctx, RepeatCounts& counts, Verdict verdict) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  writeAt(console, 17, 5, "Received message   ");
  if (verdict == Verdict::pass) {
    ++counts.passCount;
    console.moveCursor(18, 25);
    console.writeNumber(counts.passCount);
    // Blanks columns 32 to 58 first, or a short reply would leave the tail of a longer earlier one
    // standing.
    writeAt(console, 18, 32, std::string(27, ' '));
    writeAt(console, 18, 32, s.replyText);
  } else {
    ++counts.failCount;
    console.moveCursor(19, 25);
    console.writeNumber(counts.failCount);
    writeAt(console, 19, 32, std::string(24, ' '));
    writeAt(console, 19, 32, s.replyText);
    console.writeText("  ");
    console.writeText(s.parityNote);
  }
  console.moveCursor(21, 25);
  console.writeFormatted("#.#####", s.responseSeconds);
}

void countNoReply(Context& ctx, RepeatCounts& counts) {
  Console& console = ctx.console;
  console.moveCursor(17, 5);
  console.setColour(14, 1);
  // The trailing spaces cover the rest of "Sending message", which stood at the same place.
  console.writeText("No response      ");
  ++counts.noReplyCount;
  console.moveCursor(20, 30);
  console.writeNumber(counts.noReplyCount);
}

}  // namespace

void runSingleTest(Context& ctx) {
  Console& console = ctx.console;
  blankTestRows(console);
  console.moveCursor(17, 5);
  console.setColour(14, 1);
  console.writeLine("Sending message   ");
  console.moveCursor(15, 5);
  console.writeLine(std::string(18, ' '));
  const ReplyTiming timing = awaitReply(ctx);
  // Zero stands for an off-line link as well as for silence, so both take the path below; the
  // timing still tells them apart by its sent flag.
  if (ctx.session.replyReceived != 0.0F) {
    showSingleReply(ctx);
    recordExchange(ctx, singleExchange(ctx.session, timing));
    return;
  }
  console.moveCursor(17, 5);
  console.setColour(28, 1);
  console.writeLine("No Response:       ");
  console.setColour(7, 1);
  // Recorded before the wait for a key, so that the event does not hang on somebody pressing one.
  recordExchange(ctx, singleExchange(ctx.session, timing));
  waitForKey(ctx);
  drawScreen(ctx);
}

// Repeats attempts until a key is pressed or kMaxAttempts is reached, then shows the pass rate and
// reports the totals.
RepeatCounts runRepeatTest(Context& ctx) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  RepeatCounts counts;
  ResponseStatistics responses;
  prepareRun(s);
  blankTestRows(console);
  console.setColour(14, 1);
  writeAt(console, 18, 10, "PASS        ");
  writeAt(console, 19, 10, "FAIL        ");
  writeAt(console, 20, 10, "NO RESPONSE ");
  writeAt(console, 21, 10, "Response Time ");
  for (;;) {
    ctx.display.present(console, false);
    // The key is polled before the attempt but acted on after it, so the attempt under way is
    // completed and counted. This also means that at least one attempt is made.
    const std::string stopKey = ctx.keyboard.pollKey();
    ++counts.attemptCount;
    console.moveCursor(17, 5);
    console.setColour(14, 1);
    console.writeText("Sending message   ");
    const Attempt attempt = runAttempt(ctx);
    if (attempt.verdict != Verdict::noReply) {
      countReply(ctx, counts, attempt.verdict);
      // Only answered attempts add a time; a missing reply would distort the summary.
      responses.add(microsecondsOf(attempt.timing.monotonicSeconds));
    } else {
      countNoReply(ctx, counts);
    }
    recordExchange(ctx, repeatExchange(s, attempt, counts.attemptCount));
    // The limit of 30000 keeps the 16-bit counters below their maximum of 32767.
    if (counts.attemptCount == kMaxAttempts || !stopKey.empty()) break;
  }
  // attemptCount is at least 1 here, so the division is defined. The casts avoid integer division:
  // 3 passes of 4 give 75, not 0.
  const float passRate =
      static_cast<float>(counts.passCount) / static_cast<float>(counts.attemptCount) * 100.0F;
  writeAt(console, 23, 5, "Pass Rate : ");
  console.writeFormatted("###.##", passRate);
  console.writeText(" %");
  ctx.recorder.repeatEnded({counts.attemptCount, counts.passCount, counts.failCount,
                            counts.noReplyCount, pictureText("###.##", passRate),
                            responses.summary()});
  showRecorderNotice(ctx);
  return counts;
}

}  // namespace rs422
