// SPDX-License-Identifier: MIT
#include "screen/form_tests.hpp"

#include <string>

#include "link/exchange_event.hpp"
#include "platform/number_text.hpp"
#include "platform/termination.hpp"
#include "screen/form.hpp"
#include "screen/form_link.hpp"
#include "session/key_wait.hpp"
#include "session/recorder_notice.hpp"
#include "session/session_messages.hpp"

namespace rs422 {

namespace {

// Runs the form's two tests and writes their progress on the test rows. The single test sends
// once, then shows the reply or waits for a key and redraws the form. The repeated test loops over
// attempts that share one tally, passed by reference, which feeds the counts on screen, the pass
// rate and the closing log event. In both, exchangeCommand leaves its results in the session, and
// these must be read before the next exchange overwrites them.
void writeAt(Console& console, int row, int column, std::string_view text) {
  console.moveCursor(row, column);
  console.writeText(text);
}

// Rows 17 to 23, columns 5 to 60: where the tests write. A test starts on them blank, so that
// nothing an earlier test left reads as part of its figures; the on-line status at column 64
// stays.
void blankTestRows(Console& console) {
  // The colours are set first because the blanks are written in them.
  console.setColour(14, 1);
  // 56 spaces from column 5 end at column 60, short of the status at column 64.
  for (int row = 17; row <= 23; ++row) writeAt(console, row, 5, std::string(56, ' '));
}

// The log's event of an exchange of the form, on the port that is open.
ExchangeEvent formExchange(const Context& ctx, TestKind test, std::int64_t number,
                           const std::optional<ExchangeOutcome>& outcome) {
  // No outcome means that the link was off-line and nothing was sent, so there is no reply or
  // timing to build the event from.
  if (!outcome) return offLineExchange(test, number);
  ExchangeEvent event = exchangeEvent(test, number, ctx.session.commandMessage, *outcome);
  event.portSettings = ctx.session.openPortSettings;
  return event;
}

void recordExchange(Context& ctx, const ExchangeEvent& event) {
  ctx.recorder.exchanged(event);
  showRecorderNotice(ctx);
}

void showSingleReply(Context& ctx) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  writeAt(console, 17, 5, "Received message");
  // Interpreting comes before the test below, since the branch depends on the error text held in
  // the session after this call.
  interpretReply(s);
  if (!s.replyErrorText.empty()) {
    writeAt(console, 17, 28, s.replyText);
    console.writeText("     ");
    // Column 40 is 12 columns after the start of the reply, so a longer reply is overwritten from
    // there on.
    writeAt(console, 17, 40, s.replyErrorText);
    return;
  }
  writeAt(console, 17, 28, s.replyText);
  console.writeText("      ");
  writeAt(console, 18, 5, "Response time ");
  console.moveCursor(18, 28);
  console.writeNumber(s.responseSeconds, true);
}

// The form's counts are single-precision integers; a run stops at kMaxAttempts.
std::int16_t shownCount(std::uint64_t count) {
  // The narrowing keeps the value because a run ends at 30000 attempts, below the type's limit of
  // 32767. Raising kMaxAttempts past that limit would break the counts shown.
  return static_cast<std::int16_t>(count);
}

// Only the row of this verdict is rewritten, so the other row keeps its last count and reply.
void showReply(Context& ctx, const ExchangeTally& counts, Verdict verdict) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  writeAt(console, 17, 5, "Received message   ");
  if (verdict == Verdict::pass) {
    console.moveCursor(18, 25);
    console.writeNumber(shownCount(counts.passes));
    // Blanks columns 32 to 58 first, or the end of a longer earlier reply would show behind a
    // shorter one.
    writeAt(console, 18, 32, std::string(27, ' '));
    writeAt(console, 18, 32, s.replyText);
  } else {
    console.moveCursor(19, 25);
    console.writeNumber(shownCount(counts.failures));
    writeAt(console, 19, 32, std::string(24, ' '));
    writeAt(console, 19, 32, s.replyText);
    console.writeText("  ");
    console.writeText(s.parityNote);
  }
  console.moveCursor(21, 25);
  console.writeFormatted("#.#####", s.responseSeconds);
}

// Row 21 is left alone, so the response time of the last reply stays on the form.
void showNoReply(Context& ctx, const ExchangeTally& counts) {
  Console& console = ctx.console;
  console.moveCursor(17, 5);
  console.setColour(14, 1);
  console.writeText("No response      ");
  console.moveCursor(20, 30);
  console.writeNumber(shownCount(counts.noReplies));
}

// The attempts of a repeated test, until the count or a key.
void runAttempts(Context& ctx, ExchangeTally& counts) {
  Console& console = ctx.console;
  for (;;) {
    ctx.display.present(console, false);
    // The key is polled before the exchange but acted on after it. A key found at the start of
    // attempt 5 still lets attempt 5 be sent, counted and recorded, and then the run ends.
    const std::string stopKey = ctx.keyboard.pollKey();
    // Attempts are numbered from 1. The number relies on count() below having added the attempt
    // before.
    const auto number = static_cast<std::int64_t>(counts.attempts + 1);
    console.moveCursor(17, 5);
    console.setColour(14, 1);
    console.writeText("Sending message   ");
    const std::optional<ExchangeOutcome> outcome =
        exchangeCommand(ctx, TestKind::repeat, number, &counts.lateReplies);
    const ExchangeEvent event = formExchange(ctx, TestKind::repeat, number, outcome);
    // Counted before anything is shown, because showReply and showNoReply write the totals with
    // this attempt in them.
    counts.count(event);
    if (event.verdict != Verdict::noReply) {
      showReply(ctx, counts, event.verdict);
    } else {
      showNoReply(ctx, counts);
    }
    recordExchange(ctx, event);
    if (counts.attempts == static_cast<std::uint64_t>(kMaxAttempts) || !stopKey.empty()) break;
  }
}

// The form's pass rate is single precision, as it always showed it.
float formPassRate(const ExchangeTally& counts) {
  // A run cut short in its first attempt has no attempts counted; the rate is then 0 instead of a
  // division by zero. With 3 passes in 4 attempts it is 75.
  if (counts.attempts == 0) return 0.0F;
  return static_cast<float>(counts.passes) / static_cast<float>(counts.attempts) * 100.0F;
}

// The log's end of a test that a failure or a signal cut short, with the counts so far.
void recordCutShort(Context& ctx, const ExchangeTally& counts, std::string_view endedBy) {
  // The tally holds the attempts counted before the exception; the one that was interrupted is not
  // in it.
  RepeatEndEvent event = repeatEnd(counts, pictureText("###.##", formPassRate(counts)));
  event.endedBy = Text(endedBy);
  ctx.recorder.repeatEnded(event);
}

}  // namespace

void runSingleTest(Context& ctx, const std::function<void()>& keyDrawing) {
  Console& console = ctx.console;
  // Handed over, not run here: exchangeCommand calls it once the command is out, at an earlier
  // failure, or at once when off-line. Off-line it must come before the error on rows 22 and 23,
  // which its blanking would otherwise erase. It captures by reference, which holds because the
  // exchange is over before this function returns.
  const auto startRows = [&] {
    if (keyDrawing) keyDrawing();
    blankTestRows(console);
    console.moveCursor(17, 5);
    console.setColour(14, 1);
    console.writeLine("Sending message   ");
    // Row 15 lies above the rows that blankTestRows clears, so it is blanked separately.
    console.moveCursor(15, 5);
    console.writeLine(std::string(18, ' '));
  };
  const std::optional<ExchangeOutcome> outcome =
      exchangeCommand(ctx, TestKind::single, 1, nullptr, startRows);
  const ExchangeEvent event = formExchange(ctx, TestKind::single, 1, outcome);
  if (event.replied) {
    showSingleReply(ctx);
    recordExchange(ctx, event);
    // Returns without a redraw, so that the reply stays readable on the form.
    return;
  }
  console.moveCursor(17, 5);
  console.setColour(28, 1);
  console.writeLine("No Response:       ");
  console.setColour(7, 1);
  // Recorded before the wait, so the log entry does not depend on when a key is pressed.
  recordExchange(ctx, event);
  waitForKey(ctx);
  // The full redraw removes the notice and, after an off-line attempt, the error rows.
  drawScreen(ctx);
}

ExchangeTally runRepeatTest(Context& ctx) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  // Declared outside the try block so that the handlers can still log its counts.
  ExchangeTally counts;
  s.ioErrorCount = 0;
  // Must come before the first attempt, as every exchange is given the session's expectedReply to
  // judge by.
  buildExpectedReply(s);
  blankTestRows(console);
  console.setColour(14, 1);
  writeAt(console, 18, 10, "PASS        ");
  writeAt(console, 19, 10, "FAIL        ");
  writeAt(console, 20, 10, "NO RESPONSE ");
  writeAt(console, 21, 10, "Response Time ");
  try {
    runAttempts(ctx, counts);
  } catch (const TerminationRequest&) {
    // This handler stands before the general one, so a termination is logged as "signal" and not
    // as "failure". Both rethrow, and the caller still sees the exception.
    recordCutShort(ctx, counts, "signal");
    throw;
  } catch (...) {
    recordCutShort(ctx, counts, "failure");  // the recovery restarts the main loop
    throw;
  }
  const float passRate = formPassRate(counts);
  writeAt(console, 23, 5, "Pass Rate : ");
  console.writeFormatted("###.##", passRate);
  console.writeText(" %");
  // The log gets the rate through the same picture as the form.
  ctx.recorder.repeatEnded(repeatEnd(counts, pictureText("###.##", passRate)));
  showRecorderNotice(ctx);
  return counts;
}

}  // namespace rs422
