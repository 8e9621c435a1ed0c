// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller.hpp"
#include "message_framer.hpp"

namespace rs422 {
namespace {

// Runs written-out messages through the simulated controller and compares its replies in both
// protocols. Each row's bytes are framed into one message and answered against a controller state
// that lasts for the whole table, so a write shows in the rows after it and their order matters.
// Tests start from the same initial values and then change the address, force an error or restrict
// the framing. The caret marks and the letters CR in the messages are ordinary characters, and
// they count as such in the block checks.
FramedMessage framed(const std::string& bytes) {
  MessageFramer framer;
  std::vector<FramerEvent> events = framer.feed(bytes);
  // A row must be exactly one message with no bytes skipped. ADD_FAILURE does not stop the test,
  // so an empty message is returned to let the other rows run.
  if (events.size() != 1 || !events[0].message || !events[0].skipped.empty()) {
    ADD_FAILURE() << "not one message: " << bytes;
    return {};
  }
  return *events[0].message;
}

// Only the values are set here; the address keeps its default, which the replies show to be 01.
// Neither protocol nor block check is restricted, so both forms of each are answered.
ControllerState freshController() {
  ControllerState state;
  state.values = startValues();
  return state;
}

// One exchange. The error code is also empty when the controller stays silent, so the reply tells
// silence from success.
struct AnswerCase {
  std::string received;
  std::string reply;  // empty: no answer
  std::string errorCode;
};

// The state is taken by value and then shared by all rows, which lets a later row read what an
// earlier one wrote.
void expectAnswers(ControllerState state, const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    Answer answer = answerMessage(state, framed(c.received));
    EXPECT_EQ(answer.silent, c.reply.empty()) << c.received;
    EXPECT_EQ(answer.reply, c.reply) << c.received;
    EXPECT_EQ(answer.errorCode, c.errorCode) << c.received;
  }
}

TEST(Controller, AnswersInitializationForItsOwnAddressOnly) {
  // The block check is the sum of the bytes modulo 128. In protocol 1 it stops before the ^C: the
  // bytes for address 01 add up to 582, which leaves 70, the letter F. G is therefore wrong for 01
  // but right for 02, where the address alone causes the silence. Protocol 2 counts the CR too:
  // 443 leaves 59, a semicolon.
  expectAnswers(freshController(), {
                                       {"^D^B01^E^Cb", ":01", ""},
                                       {"^D^B01^E^CF", ":01", ""},
                                       {"^D^B02^E^Cb", "", ""},
                                       {"^D^B02^E^CG", "", ""},
                                       {"*\\01?CR\n", "01\x06", ""},
                                       {"*\\01?CR;", "01\x06", ""},
                                       {"*\\02?CR\n", "", ""},
                                       {"*\\02?CR<", "", ""},
                                       // Own address, block check wrong.
                                       {"^D^B01^E^CG", "?0115", "15"},
                                       {"*\\01?CR<", "0115\x15", "15"},
                                       // No address mark: not an initialization it knows.
                                       {"^D^B01^Cb", "", ""},
                                   });
}

TEST(Controller, AnswersInitializationForAnotherConfiguredAddress) {
  ControllerState state = freshController();
  // The configured address decides both which initialization is answered and what the replies
  // begin with; 01 now gets silence.
  state.address = "17";
  expectAnswers(state, {
                           {"^D^B17^E^Cb", ":17", ""},
                           {"^D^B01^E^Cb", "", ""},
                           {"*\\17?CR\n", "17\x06", ""},
                       });
}

// The replies are the expected replies of the repeated test with the parameter's value.
TEST(Controller, AnswersReadsWithTheValues) {
  // A command may carry a block check or not, and the reply is the same, without one. The check B
  // comes from a sum of 450, which leaves 66, and 0x13 from 531, which leaves 19.
  expectAnswers(freshController(), {
                                       {"^BRWH1^Cb", ":01WH7K2T", ""},
                                       {"^BRWH1^CB", ":01WH7K2T", ""},
                                       {"^BRIS1^Cb", ":01IS01", ""},
                                       {"^BRPV1^Cb", ":01PV123", ""},
                                       {"^BRSP1^Cb", ":01SP100", ""},
                                       {"^BROP1^Cb", ":01OP50", ""},
                                       {"\\RWH1CR\n", "01WH7K2T\x06", ""},
                                       {"\\RWH1CR\x13", "01WH7K2T\x06", ""},
                                       {"\\RPV1CR\n", "01PV123\x06", ""},
                                   });
}

TEST(Controller, WriteStoresTheValueAndAnswersWithIt) {
  // The first plus only separates the data, so +-5 stores -5. Values are kept as the text
  // received, as 1E4 shows, and both protocols work on the same ones: SP written in protocol 1 is
  // read back in protocol 2.
  expectAnswers(freshController(), {
                                       {"^BWSP1+0^Cb", ":01SP0", ""},
                                       {"^BRSP1^Cb", ":01SP0", ""},
                                       {"^BWSP1+-5^Cb", ":01SP-5", ""},
                                       {"\\RSP1CR\n", "01SP-5\x06", ""},
                                       {"\\WOP1+12.5CR\n", "01OP12.5\x06", ""},
                                       {"^BROP1^Cb", ":01OP12.5", ""},
                                       {"^BWMM1+A^Cb", ":01MMA", ""},
                                       {"^BWAM1+1E4^Cb", ":01AM1E4", ""},
                                       {"^BWSP1+700^C\r\n", ":01SP700", ""},
                                   });
}

// A refusal in protocol 1 is a question mark, the address and the code; in protocol 2 it is the
// address and the code followed by 0x15.
TEST(Controller, ErrorRepliesCarryTheCodeWhereTheToolLooks) {
  // Data may have five characters, so 1.2.3 passes the length test and fails for its second point,
  // while 123456 fails for length. The wrong block checks are one above the right ones, C for B
  // and 0x14 for 0x13. The read of SP has to stay last, since it shows that the refused writes
  // before it left the starting 100 in place.
  expectAnswers(freshController(),
                {
                    {"^BXWH1^Cb", "?0101", "01"},         // letter neither R nor W
                    {"\\XWH1CR\n", "0101\x15", "01"},     // the same in protocol 2
                    {"^BRWH2^Cb", "?0101", "01"},         // no "1" after the mnemonic
                    {"^BRXY1^Cb", "?0102", "02"},         // unknown read mnemonic
                    {"^BRMM1^Cb", "?0102", "02"},         // write-only mnemonic read
                    {"^BWWH1+1^Cb", "?0103", "03"},       // read-only mnemonic written
                    {"^BRWH1+1^Cb", "?0104", "04"},       // data after a read
                    {"^BWSP1^Cb", "?0107", "07"},         // write without a sign
                    {"^BWSP15^Cb", "?0107", "07"},        // data without the "+"
                    {"^BWSP1+^Cb", "?0120", "20"},        // nothing after the "+"
                    {"^BWSP1+123456^Cb", "?0123", "23"},  // six characters
                    {"^BWMM1+ABCDEF^Cb", "?0123", "23"},
                    {"^BWSP1+1E4^Cb", "?0110", "10"},  // not a number
                    {"^BWSP1+-^Cb", "?0110", "10"},    // a sign alone
                    {"^BWSP1+1-2^Cb", "?0110", "10"},  // sign inside
                    {"^BWSP1+1.2.3^Cb", "?0121", "21"},
                    {"^BWOP1+5.^Cb", "?0122", "22"},
                    {"\\WOP1+5.CR\n", "0122\x15", "22"},
                    {"^BRWH1^CC", "?0115", "15"},  // block check wrong
                    {"\\RWH1CR\x14", "0115\x15", "15"},
                    {"^BRSP1^Cb", ":01SP100", ""},  // nothing was stored by the errors
                });
}

TEST(Controller, ForcedErrorAnswersEveryCommandButNotInitialization) {
  ControllerState state = freshController();
  // The forced code takes the place of the normal reply to reads and writes in both protocols,
  // even when the command is correct.
  state.forcedError = "08";
  expectAnswers(state, {
                           {"^D^B01^E^Cb", ":01", ""},
                           {"^BRWH1^Cb", "?0108", "08"},
                           {"\\WSP1+5CR\n", "0108\x15", "08"},
                           {"^BWSP1+5^Cb", "?0108", "08"},
                       });
  EXPECT_EQ(state.values["SP"], "100");
}

TEST(Controller, CommandsAreAnsweredWithoutInitialization) {
  // The state is new and no initialization row comes first, so a read needs no session to be
  // opened.
  expectAnswers(freshController(), {{"^BRWH1^Cb", ":01WH7K2T", ""}});
}

TEST(Controller, WriteDataRules) {
  // The data is what follows the separating plus, so +5 here has a sign of its own. An empty code
  // means the data is accepted.
  struct Case {
    std::string mnemonic;
    std::string data;
    std::string code;
  };
  // Two points give 21 even when the last one ends the data, as in 1.., so that test comes before
  // the one for a trailing point. MM and AM are free of the number rules, which lets x.y. through,
  // but AM still refuses empty data and a sixth character.
  const std::vector<Case> cases{
      {"SP", "12345", ""}, {"SP", "+5", ""},    {"SP", "-.5", ""},   {"SP", ".5", ""},
      {"SP", "0.25", ""},  {"SP", "1..", "21"}, {"SP", "a", "10"},   {"OP", "5 ", "10"},
      {"MM", "x.y.", ""},  {"AM", "", "20"},    {"AM", "12345", ""}, {"AM", "123456", "23"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeDataError(c.mnemonic, c.data), c.code) << c.mnemonic << " " << c.data;
  }
}

// Held to one framing, the controller is silent to every other; held to block checks, its
// replies end with the block check of their bytes.
TEST(Controller, HeldToOneFramingAnswersThatFramingAlone) {
  ControllerState alternative = freshController();
  alternative.onlyProtocol = 2;
  alternative.blockCheck = true;
  // The reply's check covers its closing 0x06 or 0x15 as well: 01WH7K2T with 0x06 adds up to 526,
  // which leaves 14, or 0x0E. A wrong check in the chosen framing is still refused with 15, while
  // a message without a check gets no answer.
  expectAnswers(alternative, {
                                 {"*\\01?CR;", "01\x06\x67", ""},  // 48 + 49 + 6 = 103
                                 {"*\\01?CR\n", "", ""},
                                 {"^D^B01^E^CF", "", ""},
                                 {"*\\01?CR<", "0115\x15\x5C", "15"},
                                 {"\\RWH1CR\x13", "01WH7K2T\x06\x0E", ""},
                                 {"\\RWH1CR\n", "", ""},
                             });
  ControllerState ascii = freshController();
  ascii.onlyProtocol = 1;
  // With checks turned off, a message that carries one is a foreign framing. The correct F and the
  // wrong G are both met with silence, where an unrestricted controller answers the first and
  // refuses the second with 15.
  ascii.blockCheck = false;
  expectAnswers(ascii, {
                           {"^D^B01^E^Cb", ":01", ""},
                           {"^D^B01^E^CF", "", ""},
                           {"^D^B01^E^CG", "", ""},
                           {"*\\01?CR\n", "", ""},
                           {"^BRWH1^Cb", ":01WH7K2T", ""},
                       });
}

}  // namespace
}  // namespace rs422
