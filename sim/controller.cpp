// SPDX-License-Identifier: MIT
#include "controller.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "protocol/block_check.hpp"

namespace rs422 {
namespace {

// Turns one framed message into the simulated controller's answer. answerMessage first leaves
// unanswered the messages whose protocol or block check ending the state rules out, then hands the
// rest to the initialization or the command path, which build their replies with goodReply and
// errorAnswer. Parameter values live in the caller's ControllerState, so later reads see a write.
// A refused command gets its code from commandError and leaves the values as they were.
constexpr std::array<std::string_view, 5> kReadMnemonics{"WH", "IS", "PV", "SP", "OP"};
constexpr std::array<std::string_view, 4> kWriteMnemonics{"SP", "OP", "MM", "AM"};
constexpr std::array<std::string_view, 2> kNumericMnemonics{"SP", "OP"};
// In bytes, with the sign and decimal point counted: -12.5 just fits, -12.34 gives error 23.
constexpr std::size_t kLongestData = 5;

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& mnemonic) {
  return std::find(list.begin(), list.end(), mnemonic) != list.end();
}

std::string goodReply(int protocol, const std::string& address, const std::string& tail) {
  return protocol == 1 ? ":" + address + tail : address + tail + kAck;
}

Answer errorAnswer(int protocol, const std::string& address, const std::string& code,
                   std::string note) {
  std::string reply = protocol == 1 ? "?" + address + code : address + code + kNak;
  return Answer{false, reply, code, std::move(note)};
}

// A number: an optional sign, digits and at most one decimal point with digits after it.
std::string numberError(std::string_view data) {
  if (data.starts_with('+') || data.starts_with('-')) data.remove_prefix(1);
  if (data.empty()) return "10";
  // The whole text is checked for stray characters before the points are counted, so 1.2.x gives
  // 10 and not 21; 1.2.3 gives 21, 12. gives 22 and .5 passes.
  for (char c : data) {
    if (c != '.' && std::isdigit(static_cast<unsigned char>(c)) == 0) return "10";
  }
  if (std::count(data.begin(), data.end(), '.') > 1) return "21";
  if (data.back() == '.') return "22";
  return "";
}

Answer answerInitialization(const ControllerState& state, const FramedMessage& message) {
  std::string_view mark = message.protocol == 1 ? "^E" : "?";
  std::string_view body = message.body;
  if (!body.ends_with(mark)) return Answer{true, "", "", "no address mark"};
  std::string address(body.substr(0, body.size() - mark.size()));
  // The address is compared before the block check, so a damaged message for another address stays
  // unanswered and does not draw error 15.
  if (address != state.address) return Answer{true, "", "", "other address " + address};
  if (message.check == CheckState::mismatch) {
    return errorAnswer(message.protocol, state.address, "15", "block check");
  }
  return Answer{false, goodReply(message.protocol, state.address, ""), "", ""};
}

// The error code of a command body, or the empty text when it can be carried out.
std::string commandError(const std::string& body) {
  if (body.empty() || (body[0] != 'R' && body[0] != 'W')) return "01";
  bool read = body[0] == 'R';
  // The body is not empty here, so substr(1, 2) cannot throw. A short body gives a short mnemonic:
  // RW fails with 02 before its length is looked at.
  std::string mnemonic = body.substr(1, 2);
  if (read && !isReadMnemonic(mnemonic)) return "02";
  if (!read && !isWriteMnemonic(mnemonic)) return "03";
  if (body.size() < 4 || body[3] != '1') return "01";
  std::string rest = body.substr(4);
  if (read) return rest.empty() ? "" : "04";
  if (!rest.starts_with('+')) return "07";
  return writeDataError(mnemonic, rest.substr(1));
}

Answer answerCommand(ControllerState& state, const FramedMessage& message) {
  // A forced error comes before the block check and the parsing, so even a malformed command gets
  // this code and no write is stored. Initializations are not affected.
  if (!state.forcedError.empty()) {
    return errorAnswer(message.protocol, state.address, state.forcedError, "forced error");
  }
  if (message.check == CheckState::mismatch) {
    return errorAnswer(message.protocol, state.address, "15", "block check");
  }
  const std::string& body = message.body;
  std::string code = commandError(body);
  if (!code.empty()) return errorAnswer(message.protocol, state.address, code, "");
  std::string mnemonic = body.substr(1, 2);
  // commandError has passed, so the data begins after W, the mnemonic, 1 and +: WSP1+75 stores 75
  // under SP. The reply is built from the stored value, so protocol 1 at address 01 answers
  // :01SP75.
  if (body[0] == 'W') state.values[mnemonic] = body.substr(5);
  return Answer{
      false, goodReply(message.protocol, state.address, mnemonic + state.values[mnemonic]), "", ""};
}

}  // namespace

std::map<std::string, std::string> startValues() {
  return {{"WH", "7K2T"}, {"IS", "01"}, {"PV", "123"}, {"SP", "100"},
          {"OP", "50"},   {"MM", "M"},  {"AM", "A"}};
}

bool isReadMnemonic(const std::string& mnemonic) {
  return listed(kReadMnemonics, mnemonic);
}
bool isWriteMnemonic(const std::string& mnemonic) {
  return listed(kWriteMnemonics, mnemonic);
}
bool isKnownMnemonic(const std::string& mnemonic) {
  return isReadMnemonic(mnemonic) || isWriteMnemonic(mnemonic);
}

std::string writeDataError(const std::string& mnemonic, const std::string& data) {
  if (data.empty()) return "20";
  if (data.size() > kLongestData) return "23";
  // Only SP and OP must be numbers; MM and AM take any text of one to five bytes.
  if (listed(kNumericMnemonics, mnemonic)) return numberError(data);
  return "";
}

Answer answerMessage(ControllerState& state, const FramedMessage& message) {
  if (state.onlyProtocol != 0 && message.protocol != state.onlyProtocol) {
    return Answer{true, "", "", "protocol " + std::to_string(message.protocol)};
  }
  if (state.blockCheck) {
    // A check that equals the filler is still a check to a controller that expects one; to
    // one that expects none, only the filler ends a message.
    const bool checked = *state.blockCheck
                             ? message.check != CheckState::none
                             : message.bytes.back() != (message.protocol == 1 ? 'b' : '\n');
    if (checked != *state.blockCheck) {
      return Answer{true, "", "", checked ? "with a block check" : "no block check"};
    }
  }
  Answer answer = message.kind == MessageKind::initialization ? answerInitialization(state, message)
                                                              : answerCommand(state, message);
  // Error replies get the check too. It is computed over the finished reply, with its leading mark
  // or its closing ACK or NAK, so it must be added last.
  if (!answer.silent && state.blockCheck.value_or(false)) {
    answer.reply += computeBlockCheck(answer.reply);
  }
  return answer;
}

}  // namespace rs422
