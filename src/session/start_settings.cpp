// SPDX-License-Identifier: MIT
#include "session/start_settings.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "platform/line_entry.hpp"
#include "platform/shown_text.hpp"
#include "session/entry_checks.hpp"
#include "session/session_messages.hpp"
#include "session/setting_domains.hpp"

namespace rs422 {

namespace {

using Refusal = std::optional<std::string>;

// Changes only the bytes from A to Z, tested by range, so the result does not depend on the locale
// and the bytes of a UTF-8 character pass through as they are.
Text lowerCased(Text text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The value as the refusal shows it: in quotes when it is empty or holds spaces, every
// control code as "?", cut when it is long.
std::string shown(const std::string& text, bool utf8Locale) {
  // The test reads the raw text, before control codes are replaced or a long value is cut. The
  // quotes make an empty value visible: without them the line would read "--baud : not one of ..."
  // with nothing between the option and the colon.
  const bool quote = text.empty() || text.find(' ') != std::string::npos;
  const std::string value = shownValue(text, utf8Locale);
  return quote ? "\"" + value + "\"" : value;
}

// Why the value is refused; the line around it is the caller's.
std::string refusal(const GivenValue&, std::string_view reason) {
  return std::string(reason);
}

// A word of a few fixed ones, in either case.
struct Word {
  std::string_view word;
  std::string_view value;
};

// The words of the table must be in lower case, since only the given text is lowered before the
// comparison. The whole word has to match, so "rea" does not find "read". The pointer returned
// leads into `words` and is null when nothing matches.
template <std::size_t N>
const Word* wordFor(const std::array<Word, N>& words, const Text& text) {
  const Text lower = lowerCased(text);
  for (const Word& w : words) {
    if (w.word == lower) return &w;
  }
  return nullptr;
}

template <std::size_t N>
std::string wordList(const std::array<Word, N>& words) {
  std::string list;
  for (const Word& w : words) list += (list.empty() ? "" : ", ") + std::string(w.word);
  return list;
}

// The values are single digits as text because setNumberWord turns their first character into the
// number.
constexpr std::array<Word, 2> kProtocolWords{{{"ascii", "1"}, {"altc", "2"}}};
constexpr std::array<Word, 2> kBlockCheckWords{{{"on", "1"}, {"off", "0"}}};
// The letters are what the session holds as its command letter and what setCommand looks up in the
// command cycle, so they must agree with both.
constexpr std::array<Word, 2> kCommandWords{{{"read", "R"}, {"write", "W"}}};
constexpr std::array<Word, 2> kModeWords{{{"single", "Single"}, {"repeat", "Repeat"}}};

// A member of `cycle` taken with its companion; `spelled` gives the member as the cycle holds
// it (the port in lower case, the parity in upper case).
template <std::size_t N>
Refusal setMember(const GivenValue& given, const std::array<Step, N>& cycle, const Text& spelled,
                  Text& value, Text* companion = nullptr) {
  const Step* step = stepInto(cycle, spelled);
  if (step == nullptr) return refusal(given, "not one of " + memberList(cycle));
  // The step found is the one that leads into the member, so its `next` is the member itself.
  // Nothing is written before the lookup has succeeded: a refused value leaves both `value` and
  // `companion` as they were.
  value = Text(step->next);
  if (companion != nullptr) *companion = Text(step->companion);
  return std::nullopt;
}

template <std::size_t N>
Refusal setWord(const GivenValue& given, const std::array<Word, N>& words, Text& value) {
  const Word* word = wordFor(words, given.text);
  if (word == nullptr) return refusal(given, "not one of " + wordList(words));
  value = Text(word->value);
  return std::nullopt;
}

// Goes through setWord with a local text, so `value` is untouched when the word is refused. With
// "altc" the table gives "2", and '2' - '0' stores 2. This works for one digit, so a table used
// here must not hold longer values.
template <std::size_t N>
Refusal setNumberWord(const GivenValue& given, const std::array<Word, N>& words,
                      std::int16_t& value) {
  Text text;
  if (Refusal refused = setWord(given, words, text)) return refused;
  value = static_cast<std::int16_t>(text[0] - '0');
  return std::nullopt;
}

// The command as the key switches it: a new command brings the mnemonic the switch sets.
Refusal setCommand(const GivenValue& given, SessionState& s) {
  Text letter;
  if (Refusal refused = setWord(given, kCommandWords, letter)) return refused;
  // Naming the command that is already set must not count as a switch: setMember would replace the
  // session's mnemonic with the companion of the cycle step.
  if (letter == s.commandLetter) return std::nullopt;
  return setMember(given, kCommandCycle, letter, s.commandLetter, &s.mnemonic);
}

// The list is chosen by the command letter the session holds at this moment: "R" takes the read
// list, any other letter the write list. The given text is put in upper case first, so either case
// is taken.
Refusal setMnemonic(const GivenValue& given, SessionState& s) {
  const bool reading = s.commandLetter == "R";
  const Text mnemonic = upperCased(given.text);
  const Step* step =
      reading ? stepInto(kReadMnemonics, mnemonic) : stepInto(kWriteMnemonics, mnemonic);
  if (step == nullptr) {
    return refusal(given, reading
                              ? "not a mnemonic of read (" + memberList(kReadMnemonics) + ")"
                              : "not a mnemonic of write (" + memberList(kWriteMnemonics) + ")");
  }
  s.mnemonic = Text(step->next);
  return std::nullopt;
}

// One typed setting: the check of its editor, and the reason to give for each of the two verdicts
// that refuse a text. The length and range in the reasons repeat limits that the check applies, so
// a change to one needs a change to the other.
struct EntryRule {
  CheckedEntry (*check)(Text);
  std::string_view tooLong;
  std::string_view outOfRange;
};

constexpr EntryRule kAddressRule{checkAddress, "more than 2 characters",
                                 "not a number from 1 to 99"};
constexpr EntryRule kDataValueRule{checkDataValue, "more than 5 characters",
                                   "neither 0 nor a number other than 0 and not above 99999"};
constexpr EntryRule kExpectedDataRule{checkExpectedData, "more than 8 characters", ""};

// A value as if typed into its entry: the line entry's own test, then the editor's.
Refusal setEntry(const GivenValue& given, const EntryRule& rule, Text& value) {
  std::optional<std::string> line = acceptedEntry(given.text);
  if (!line) return refusal(given, "the entry takes no comma outside quotes nor text after them");
  // The editor's check gets the line as the line entry returned it, and what is stored in the end
  // is the check's own text, not the text that was given.
  CheckedEntry entry = rule.check(std::move(*line));
  if (entry.verdict == EntryVerdict::tooLong) return refusal(given, rule.tooLong);
  if (entry.verdict == EntryVerdict::outOfRange) return refusal(given, rule.outOfRange);
  value = std::move(entry.text);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> applyStartSettings(const StartSettings& settings, SessionState& s) {
  Refusal refused;
  // Sets one given value, unless an earlier one was refused.
  const auto step = [&](const std::optional<GivenValue>& given, auto&& set) {
    if (!given || refused) return;
    if (Refusal reason = set(*given)) {
      // The setters give just the reason; origin and value are put before it here, so an empty
      // baud reads: --baud "": not one of 1200, 2400, 4800, 9600.
      refused = given->origin + " " + shown(given->text, settings.utf8Locale) + ": " + *reason;
    }
  };
  step(settings.port, [&](const GivenValue& g) {
    return setMember(g, kPortCycle, lowerCased(g.text), s.portName, &s.portDevice);
  });
  step(settings.baud,
       [&](const GivenValue& g) { return setMember(g, kBaudCycle, g.text, s.baudText); });
  step(settings.parity, [&](const GivenValue& g) {
    return setMember(g, kParityCycle, upperCased(g.text), s.parityLetter, &s.dataBitsText);
  });
  step(settings.protocol,
       [&](const GivenValue& g) { return setNumberWord(g, kProtocolWords, s.protocolNumber); });
  step(settings.blockCheck,
       [&](const GivenValue& g) { return setNumberWord(g, kBlockCheckWords, s.blockCheckOn); });
  step(settings.address,
       [&](const GivenValue& g) { return setEntry(g, kAddressRule, s.addressText); });
  // A new command overwrites the mnemonic with its companion. Run after the mnemonic's step, it
  // would discard a mnemonic that was given.
  step(settings.command, [&](const GivenValue& g) { return setCommand(g, s); });
  step(settings.mnemonic, [&](const GivenValue& g) { return setMnemonic(g, s); });
  step(settings.value,
       [&](const GivenValue& g) { return setEntry(g, kDataValueRule, s.dataValueText); });
  step(settings.mode, [&](const GivenValue& g) { return setWord(g, kModeWords, s.modeText); });
  step(settings.expect,
       [&](const GivenValue& g) { return setEntry(g, kExpectedDataRule, s.expectedData); });
  // The reply is built from the session alone, so this has to wait until the steps have stored
  // their values. It is skipped after a refusal and when no expected data was given.
  if (!refused && settings.expect) buildExpectedReply(s);
  return refused;
}

std::optional<std::string> startSession(const StartSettings& settings, SessionState& session) {
  // The reset comes first because it would otherwise wipe the given values. After a refusal the
  // session holds the reset state plus the settings that came before the refused one.
  resetSession(session);
  return applyStartSettings(settings, session);
}

}  // namespace rs422
