// SPDX-License-Identifier: MIT
#include "exchange_log.hpp"

#include <cstdio>
#include <ctime>

namespace rs422 {

// Writes the simulator's log text and keeps its totals. For each message, exchangeLine joins what
// was received, the controller's Answer and the fault schedule's ReplyPlan into one line, and
// countExchange adds the same pair to SimCounters, which summaryLine prints. Received and sent
// bytes pass through shownBytes, so a line feed among them appears as <0A> and does not break the
// line.
std::string shownBytes(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    // Where char is signed, a byte such as 0x95 would otherwise be negative and print as more than
    // two hex digits.
    auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      shown += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "<%02X>", code);
      shown += hex;
    }
  }
  return shown;
}

std::string timeStamp(std::chrono::system_clock::time_point when) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The broken-down time holds whole seconds only, so the milliseconds come from the time since
  // the epoch: 1234567 ms leaves 567.
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis.count()));
  return text;
}

std::string exchangeLine(const std::string& stamp, const FramedMessage& message,
                         const Answer& answer, const ReplyPlan& plan) {
  std::string line = stamp + " rx " + shownBytes(message.bytes);
  if (answer.silent) return line + " -> silent (" + answer.note + ")";
  if (plan.dropped) {
    line += " -> dropped " + shownBytes(answer.reply);
  } else {
    line += " -> tx " + shownBytes(plan.sent);
  }
  std::string notes;
  auto note = [&notes](const std::string& text) { notes += (notes.empty() ? "" : ", ") + text; };
  if (!answer.errorCode.empty()) {
    note("error " + answer.errorCode + (answer.note.empty() ? "" : " " + answer.note));
  } else if (!answer.note.empty()) {
    note(answer.note);
  }
  if (plan.garbled) note("garbled from " + shownBytes(answer.reply));
  if (plan.late) note("late");
  if (!plan.dropped && !plan.chunks.empty()) {
    // Offsets count from the message, so the gap is their difference: chunks at 20 and 70 ms give
    // "after 20 ms, split, 50 ms gap". A first offset of 0 is not noted.
    long firstMs = plan.chunks.front().offset.count();
    if (firstMs > 0) note("after " + std::to_string(firstMs) + " ms");
    if (plan.chunks.size() > 1) {
      note("split, " + std::to_string(plan.chunks.back().offset.count() - firstMs) + " ms gap");
    }
  }
  return notes.empty() ? line : line + " (" + notes + ")";
}

std::string skippedLine(const std::string& stamp, std::string_view skipped) {
  return stamp + " skipped " + std::to_string(skipped.size()) + " bytes: " + shownBytes(skipped);
}

void countExchange(SimCounters& counters, const Answer& answer, const ReplyPlan& plan) {
  ++counters.messages;
  if (answer.silent) {
    ++counters.silent;
    return;
  }
  // Errors are counted before the drop is looked at, so a dropped error reply counts under both
  // errors and dropped. Each message adds to exactly one of silent, dropped and replies.
  if (!answer.errorCode.empty()) ++counters.errors;
  if (plan.dropped) {
    ++counters.dropped;
    return;
  }
  ++counters.replies;
  if (plan.garbled) ++counters.garbled;
  if (plan.late) ++counters.late;
}

std::string summaryLine(const SimCounters& c) {
  return "summary: " + std::to_string(c.messages) + " messages, " + std::to_string(c.replies) +
         " replies, " + std::to_string(c.errors) + " errors, " + std::to_string(c.silent) +
         " silent, " + std::to_string(c.dropped) + " dropped, " + std::to_string(c.garbled) +
         " garbled, " + std::to_string(c.late) + " late, " + std::to_string(c.skippedBytes) +
         " bytes skipped, " + std::to_string(c.floodBytes) + " flood bytes";
}

}  // namespace rs422
