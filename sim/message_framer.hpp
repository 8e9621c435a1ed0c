// SPDX-License-Identifier: MIT
// Frames the messages that reach the controller out of the received byte stream.
//
// Protocol 1: "^D^B" address "^E" "^C" x  (initialization)
//             "^B" letter mnemonic "1" ["+" data] "^C" x  (command)
// Protocol 2: "*\" address "?" "CR" x  (initialization)
//             "\" letter mnemonic "1" ["+" data] "CR" x  (command)
// x is the block check, or "b" (protocol 1) / a line feed (protocol 2) without one.
// Bytes that cannot begin a message are skipped until a start mark; a message cut short by the
// start mark of another is dropped, and so is one that runs past 40 bytes without its end.
// The one line feed right after a carriage return byte is the sender's port's and is dropped
// too; a second line feed is a byte like any other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rs422 {

enum class MessageKind { initialization, command };

enum class CheckState {
  none,      // the message ends with the filler ("b" or a line feed)
  matches,   // the last byte equals the block check
  mismatch,  // the last byte is neither the filler nor the block check
};

struct FramedMessage {
  int protocol = 1;  // 1 "ASCII", 2 "Alt.C."
  MessageKind kind = MessageKind::command;
  std::string bytes;  // the whole message as received
  std::string body;   // between the start marks and "^C" or "CR"
  CheckState check = CheckState::none;
};

struct FramerEvent {
  std::string skipped;                   // bytes dropped while looking for a start mark
  std::optional<FramedMessage> message;  // the message that followed them, if one did
};

class MessageFramer {
 public:
  // Takes received bytes; returns the messages completed by them, each with the bytes
  // skipped in front of it, and a last event of skipped bytes alone when there were any.
  std::vector<FramerEvent> feed(std::string_view bytes);

  // Bytes held for a message not yet complete.
  const std::string& pending() const { return buffer_; }

 private:
  void take(char byte, std::vector<FramerEvent>& events);
  bool frameOne(std::vector<FramerEvent>& events);
  void skip(std::size_t count);

  std::string buffer_;
  std::string skipped_;
  bool lastWasReturn_ = false;  // the byte received last was a carriage return
};

}  // namespace rs422
