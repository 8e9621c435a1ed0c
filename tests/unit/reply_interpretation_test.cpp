// SPDX-License-Identifier: MIT
#include "protocol/reply_interpretation.hpp"

#include <gtest/gtest.h>

#include "session/session_messages.hpp"

namespace rs422 {
namespace {

// Sets the protocol number and the reply in a SessionState, calls interpretReply and reads the
// error code and its words back from the same state. Both results are empty when no marker is
// found, and a code without words is still given as a code. The last test asks replyErrorWords
// directly.
TEST(InterpretReply, FindsTheMarkerAndCodeOfTheCurrentProtocolOnly) {
  // Protocol 1 has '?' before the address and the code, as in "?0105"; protocol 2 has the byte
  // 0x15 after them. The other protocol's marker, or one out of place, gives nothing. A short
  // reply gives what is there: "?012" has the code "2".
  const struct {
    int protocol;
    std::string reply;
    std::string code;
    std::string words;
  } cases[] = {
      {1, "?0105", "05", "Invalid decimal point position"},
      {2, "0105\x15", "05", "Invalid decimal point position"},
      {1, ":01?05", "", ""},
      {2,
       "01\x15"
       "05",
       "", ""},
      {2, "010\x15", "", ""},
      {2, "?0105", "", ""},
      {1, "0105\x15", "", ""},
      {1, "?01", "", ""},
      {1, "?012", "2", ""},
      {1, "?0109", "09", ""},
      {1, "?0100", "00", ""},
      {1, "?0124", "24", ""},
      {1, "?015 ", "5 ", ""},
      {1, "?0106", "06", "Invalid change paramerter"},
      {2, "0123\x15", "23", "More than 5 characters in data"},
      {1, "", "", ""},
  };
  // One state serves all the cases, so a code left over from the case before would show.
  SessionState s;
  for (const auto& c : cases) {
    s.protocolNumber = static_cast<std::int16_t>(c.protocol);
    s.replyText = c.reply;
    interpretReply(s);
    EXPECT_EQ(s.replyErrorCode, c.code) << c.reply;
    EXPECT_EQ(s.replyErrorText, c.words) << c.reply;
  }
}

TEST(InterpretReply, EveryCallStartsAfresh) {
  SessionState s;
  s.protocolNumber = 1;
  s.replyText = "?0101";
  interpretReply(s);
  EXPECT_EQ(s.replyErrorText, "Invalid command");
  s.replyText = ":01WH7K2T";
  interpretReply(s);
  EXPECT_EQ(s.replyErrorCode, "");
  EXPECT_EQ(s.replyErrorText, "");
}

TEST(ReplyErrorWords, CoversTheTable) {
  EXPECT_EQ(replyErrorWords("15"), "Received block check error");
  EXPECT_EQ(replyErrorWords("18"), "Overrun or framing error");
  EXPECT_EQ(replyErrorWords("20"), "No data in Write/Change command");
  EXPECT_EQ(replyErrorWords("1"), "");
}

}  // namespace
}  // namespace rs422
