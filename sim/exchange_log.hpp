// SPDX-License-Identifier: MIT
// The simulator's log: one line per message received, and the summary at the end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "controller.hpp"
#include "fault_schedule.hpp"
#include "message_framer.hpp"

namespace rs422 {

struct SimCounters {
  long messages = 0;  // framed messages received
  long replies = 0;   // replies sent, garbled ones included
  long errors = 0;    // error replies among them, dropped ones included
  long silent = 0;    // messages left unanswered by choice (another address)
  long dropped = 0;
  long garbled = 0;
  long late = 0;
  long skippedBytes = 0;  // received bytes that belonged to no message
  long floodBytes = 0;
};

// `bytes` with every byte outside 20..7E written as <hh>: "^BRWH1CR<0A>".
std::string shownBytes(std::string_view bytes);

// Local time of day "HH:MM:SS.mmm".
std::string timeStamp(std::chrono::system_clock::time_point when);

// "12:00:01.234 rx ^BRWH1^Cb -> tx :01WH7K2T", with notes for errors and faults.
std::string exchangeLine(const std::string& stamp, const FramedMessage& message,
                         const Answer& answer, const ReplyPlan& plan);

// "12:00:01.234 skipped 3 bytes: AB<0D>"
std::string skippedLine(const std::string& stamp, std::string_view skipped);

// Counts one exchange.
void countExchange(SimCounters& counters, const Answer& answer, const ReplyPlan& plan);

std::string summaryLine(const SimCounters& counters);

}  // namespace rs422
