// SPDX-License-Identifier: MIT
#include "message_framer.hpp"

#include <algorithm>
#include <array>

#include "protocol/block_check.hpp"

namespace rs422 {
namespace {

// A message longer than this without its end mark is taken for garbage.
constexpr std::size_t kLongestMessage = 40;

struct StartMark {
  std::string_view text;
  int protocol;
  MessageKind kind;
};

// Longer marks first: "^D^B" must win over a bare "^B" at the same place.
constexpr std::array kStartMarks{
    StartMark{"^D^B", 1, MessageKind::initialization},
    StartMark{"^B", 1, MessageKind::command},
    StartMark{"*\\", 2, MessageKind::initialization},
    StartMark{"\\", 2, MessageKind::command},
};

bool couldBeginMessage(std::string_view bytes) {
  for (const StartMark& mark : kStartMarks) {
    std::size_t overlap = std::min(bytes.size(), mark.text.size());
    if (bytes.substr(0, overlap) == mark.text.substr(0, overlap)) return true;
  }
  return false;
}

const StartMark* startMarkOf(std::string_view bytes) {
  for (const StartMark& mark : kStartMarks) {
    if (bytes.starts_with(mark.text)) return &mark;
  }
  return nullptr;
}

// Where a new message begins inside [from, to) of a candidate, or npos: a start mark of
// either protocol, with the star in front of a backslash when there is one.
std::size_t restartWithin(std::string_view bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] == '\\') return (i > from && bytes[i - 1] == '*') ? i - 1 : i;
    if (bytes[i] == '^' && i + 1 < to && (bytes[i + 1] == 'B' || bytes[i + 1] == 'D')) return i;
  }
  return std::string_view::npos;
}

CheckState checkStateOf(char last, char sum, char filler) {
  if (last == sum) return CheckState::matches;
  if (last == filler) return CheckState::none;
  return CheckState::mismatch;
}

}  // namespace

std::vector<FramerEvent> MessageFramer::feed(std::string_view bytes) {
  std::vector<FramerEvent> events;
  for (char byte : bytes) take(byte, events);
  if (!skipped_.empty()) {
    events.push_back(FramerEvent{std::move(skipped_), std::nullopt});
    skipped_.clear();
  }
  return events;
}

void MessageFramer::take(char byte, std::vector<FramerEvent>& events) {
  // The sender's port puts a line feed after every carriage return byte; that one line feed
  // is not part of the message, any further one is.
  const bool afterReturn = lastWasReturn_;
  lastWasReturn_ = byte == '\r';
  if (afterReturn && byte == '\n') return;
  buffer_ += byte;
  while (frameOne(events)) {
  }
}

void MessageFramer::skip(std::size_t count) {
  skipped_ += buffer_.substr(0, count);
  buffer_.erase(0, count);
}

// Frames or skips what the front of the buffer allows; true when something was done.
bool MessageFramer::frameOne(std::vector<FramerEvent>& events) {
  if (buffer_.empty()) return false;
  if (!couldBeginMessage(buffer_)) {
    skip(1);
    return true;
  }
  const StartMark* mark = startMarkOf(buffer_);
  if (mark == nullptr) return false;  // a start mark not yet complete

  std::size_t from = mark->text.size();
  bool ascii = mark->protocol == 1;
  std::size_t end = buffer_.find(ascii ? "^C" : "CR", from);
  std::size_t scanTo = end == std::string::npos ? buffer_.size() : end;
  std::size_t restart = restartWithin(buffer_, from, scanTo);
  if (restart != std::string::npos) {
    skip(restart);
    return true;
  }
  if (end == std::string::npos) {
    if (buffer_.size() <= kLongestMessage) return false;
    skip(1);
    return true;
  }
  if (buffer_.size() < end + 3) return false;  // the byte after the end mark is still to come

  FramedMessage message;
  message.protocol = mark->protocol;
  message.kind = mark->kind;
  message.bytes = buffer_.substr(0, end + 3);
  message.body = buffer_.substr(from, end - from);
  char last = message.bytes.back();
  // Protocol 1 sums up to the "^C", protocol 2 up to and including the "CR".
  char sum = computeBlockCheck(std::string_view(message.bytes).substr(0, ascii ? end : end + 2))[0];
  message.check = checkStateOf(last, sum, ascii ? 'b' : '\n');
  buffer_.erase(0, end + 3);
  events.push_back(FramerEvent{std::move(skipped_), std::move(message)});
  skipped_.clear();
  return true;
}

}  // namespace rs422
