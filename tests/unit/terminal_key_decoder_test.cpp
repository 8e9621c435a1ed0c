// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/posix/terminal_capabilities.hpp"

namespace rs422 {
namespace {

// These tests feed terminal bytes to a key decoder and compare the keys that come out. The decoder
// returns finished keys from feed, holds back an unfinished sequence, and settles it in expire
// once its deadline has passed. Times are plain seconds given by the test, and each call passes
// one no earlier than the call before. The helpers turn decoded keys into texts, with marker words
// for a refused character and a cursor report, so that a whole run can be compared as one list.
constexpr const char* kRefused = "<bell>";
constexpr const char* kReport = "<cursor report>";
constexpr double kDelay = 0.025;

// The key sequences come from the description of the named terminal, so the same bytes can give
// other keys under another type.
KeyDecoderSettings settingsFor(const char* terminalType) {
  KeyDecoderSettings settings;
  settings.sequences = loadCapabilities(terminalType).keys;
  settings.escapeDelaySeconds = kDelay;
  return settings;
}

// The flags are looked at before the text, so a refused key or a report shows as its marker
// whatever its text holds.
std::vector<std::string> textsOf(const std::vector<DecodedKey>& keys) {
  std::vector<std::string> texts;
  for (const DecodedKey& key : keys) {
    texts.push_back(key.refused ? kRefused : key.cursorReport ? kReport : key.text);
  }
  return texts;
}

// Every key the bytes make, read at once and given all the time they may wait.
std::vector<std::string> keysOf(
    std::string_view bytes, const KeyDecoderSettings& settings = settingsFor("xterm-256color")) {
  KeyDecoder decoder(settings);
  // All bytes arrive at time 0 and expire runs at 1 s, past both the 25 ms Escape delay and the
  // longer wait for a sequence that has begun its parameters.
  std::vector<std::string> keys = textsOf(decoder.feed(bytes, 0.0));
  for (std::string& key : textsOf(decoder.expire(1.0))) keys.push_back(std::move(key));
  return keys;
}

// Prints keys as byte numbers, since scan keys and control characters cannot be read in a failure
// message. A key of the bytes 0 and 72 shows as "[0 72]"; the look at the last character leaves
// out the space after the bracket.
std::string shown(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) {
    out += "[";
    for (unsigned char byte : key) out += (out.back() == '[' ? "" : " ") + std::to_string(byte);
    out += "]";
  }
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> keys;
};

// Each case gets a decoder of its own, so bytes held back in one cannot reach the next.
void expectKeys(const std::vector<Case>& cases, const KeyDecoderSettings& settings) {
  for (const Case& c : cases) {
    const std::vector<std::string> keys = keysOf(c.bytes, settings);
    EXPECT_EQ(keys, c.keys) << c.what << ": got " << shown(keys) << ", wanted " << shown(c.keys);
  }
}

// DEL and BS both come out as byte 8, and a zero byte is dropped without hiding the key after it.
TEST(TerminalKeyDecoder, CharactersAreTheirBytes) {
  expectKeys(
      {
          {"letters, digits, space", "aX7 ", {"a", "X", "7", " "}},
          {"Enter", "\r", {"\r"}},
          {"Ctrl+C is a key like any other", "\x03", {"\x03"}},
          {"Tab", "\t", {"\t"}},
          {"Backspace as DEL or BS", "\x7f\x08", {"\x08", "\x08"}},
          {"a zero byte would look like a scan key", std::string("\0a", 2), {"a"}},
      },
      settingsFor("xterm-256color"));
}

// The second parameter carries the modifier: 2 is Shift, 3 is Alt and 5 is Ctrl, so "\x1b[1;5P" is
// Ctrl+F1 with code 94. Sequences that belong to no key must be swallowed up to their last byte,
// or their digits would count as typed text.
TEST(TerminalKeyDecoder, SequencesOfFunctionAndCursorKeysGiveTheirScanCodes) {
  expectKeys(
      {
          {"cursor keys, normal and application",
           "\x1b[A\x1bOB\x1b[C\x1bOD",
           {scanKey(72), scanKey(80), scanKey(77), scanKey(75)}},
          {"Home and End in their forms",
           "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
           {scanKey(71), scanKey(71), scanKey(71), scanKey(71), scanKey(79), scanKey(79),
            scanKey(79), scanKey(79)}},
          {"editing and page keys",
           "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
           {scanKey(82), scanKey(83), scanKey(73), scanKey(81)}},
          {"F1 to F4",
           "\x1bOP\x1bOQ\x1bOR\x1bOS",
           {scanKey(59), scanKey(60), scanKey(61), scanKey(62)}},
          {"F5 to F10",
           "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
           {scanKey(63), scanKey(64), scanKey(65), scanKey(66), scanKey(67), scanKey(68)}},
          {"F1 as rxvt sends it", "\x1b[11~", {scanKey(59)}},
          {"F11 and F12 have no PC code here", "\x1b[23~\x1b[24~a", {"a"}},
          {"Shift with a cursor key moves as the key", "\x1b[1;2C", {scanKey(77)}},
          {"Shift, Ctrl and Alt with F1",
           "\x1b[1;2P\x1b[1;5P\x1b[1;3P",
           {scanKey(84), scanKey(94), scanKey(104)}},
          {"Ctrl with cursor keys",
           "\x1b[1;5A\x1b[1;5D\x1b[3;5~",
           {scanKey(141), scanKey(115), scanKey(147)}},
          {"Shift+Tab", "\x1b[Z", {scanKey(15)}},
          {"the keypad's Enter and characters", "\x1bOM\x1bOp\x1bOk", {"\r", "0", "+"}},
          {"its corners as the description names them", "\x1bOy\x1bOq", {scanKey(73), scanKey(79)}},
          {"sequences of no key do nothing", "\x1b[200~\x1b[<0;3;4M\x1b[?1;2cz", {"z"}},
      },
      settingsFor("xterm-256color"));
}

// The second "[" is itself a valid last byte of a CSI sequence, so the description's keys have to
// be matched before the general rule is tried.
TEST(TerminalKeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  // The Linux console's F1 to F5 read as a CSI sequence would give "[" and a letter.
  expectKeys({{"F1 and F5", "\x1b[[A\x1b[[E", {scanKey(59), scanKey(63)}}}, settingsFor("linux"));
}

// Escape followed by a character is Alt with the key it sits on, so "x" and "X" give the same
// code, as do "7" and "&". Some literals are split because a hex escape would take the digits or
// the letter a after it as part of its number.
TEST(TerminalKeyDecoder, AKeyWithAltIsThePcsAltCodeAndNoLetter) {
  expectKeys(
      {
          {"Alt+X does not end the program", "\x1bx\x1bX", {scanKey(45), scanKey(45)}},
          {"Alt with letters of each row",
           "\x1bq\x1b"
           "a\x1bm",
           {scanKey(16), scanKey(30), scanKey(50)}},
          {"Alt with digits and space",
           "\x1b"
           "1\x1b"
           "0\x1b ",
           {scanKey(120), scanKey(129), scanKey(57)}},
          {"Alt+7 is not the on-line key",
           "\x1b&\x1b"
           "7",
           {scanKey(126), scanKey(126)}},
          {"Alt with Enter, Backspace, Escape",
           "\x1b\r\x1b\x7f\x1b\x1b",
           {scanKey(28), scanKey(14), scanKey(1)}},
          {"Alt with a cursor key", "\x1b\x1b[D\x1b[1;3D", {scanKey(155), scanKey(155)}},
          {"Alt with a character of no PC key", "\x1b\xc3\xa9", {scanKey(0)}},
          {"Alt+[ when nothing follows", "\x1b[", {scanKey(26)}},
      },
      settingsFor("xterm-256color"));
}

TEST(TerminalKeyDecoder, EscapeAloneIsAKeyOnceTheDelayHasPassed) {
  KeyDecoder decoder(settingsFor("xterm-256color"));
  EXPECT_TRUE(decoder.feed("\x1b", 10.0).empty());
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_DOUBLE_EQ(*decoder.deadline(), 10.0 + kDelay);
  EXPECT_TRUE(decoder.expire(10.0 + kDelay / 2).empty()) << "the rest of a sequence may come";
  // The delay counts as passed at the deadline itself, not only after it.
  EXPECT_EQ(textsOf(decoder.expire(10.0 + kDelay)), std::vector<std::string>{"\x1b"});
  EXPECT_FALSE(decoder.deadline().has_value());
  // A key typed later is a key of its own, not Alt with it.
  EXPECT_EQ(textsOf(decoder.feed("x", 10.1)), std::vector<std::string>{"x"});
}

TEST(TerminalKeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(settingsFor("xterm-256color"));
  // "a" is given out at once, while the Escape behind it waits for more bytes.
  EXPECT_TRUE(decoder.feed("a\x1b", 0.0).size() == 1);
  EXPECT_TRUE(decoder.feed("[1;", 0.001).empty());
  // "5A" completes "\x1b[1;5A", Ctrl with cursor up. The byte 0xC3 opens a two-byte UTF-8
  // character and is held until 0xA9 arrives.
  EXPECT_EQ(textsOf(decoder.feed("5A\xc3", 0.002)), std::vector<std::string>{scanKey(141)});
  EXPECT_EQ(textsOf(decoder.feed("\xa9", 0.003)), std::vector<std::string>{"\x82"});
}

// A report has the form row;column and ends in "R", as F3 with a modifier does. Row 1 is read as
// the key, so a report from row 1, column 2 would come out as Shift+F3 (86). Code that asks for
// the position has to reckon with this.
TEST(TerminalKeyDecoder, CursorPositionReportsAreNoKeys) {
  expectKeys(
      {
          {"between keys", "a\x1b[24;17Rb", {"a", kReport, "b"}},
          {"from row 2 and from the last column", "\x1b[2;1R\x1b[25;80R", {kReport, kReport}},
          {"two together, then a sequence key",
           "\x1b[5;9R\x1b[5;9R\x1b[A",
           {kReport, kReport, scanKey(72)}},
          {"from row 1 it is F3 with its modifier",
           "\x1b[1;2R\x1b[1;5R",
           {scanKey(86), scanKey(96)}},
          {"F3 alone", "\x1b[R\x1bOR", {scanKey(61), scanKey(61)}},
      },
      settingsFor("xterm-256color"));
}

// A key typed just before or after the terminal's answer, wherever the reads cut the bytes.
TEST(TerminalKeyDecoder, KeysAroundACursorReportSurviveAnySplit) {
  const std::string bytes = "a\x1b[24;17R\x1b[1;2R ";
  const std::vector<std::string> wanted{"a", kReport, scanKey(86), " "};
  // The 16 bytes are cut at each of the 15 inner places, including right after an Escape and
  // between the digits of a number.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeyDecoder decoder(settingsFor("xterm-256color"));
    std::vector<std::string> keys = textsOf(decoder.feed(bytes.substr(0, cut), 0.0));
    // The second part comes within the Escape delay and with no expire before it, so an Escape at
    // the cut is not yet a key.
    for (std::string& key : textsOf(decoder.feed(bytes.substr(cut), kDelay / 2))) {
      keys.push_back(std::move(key));
    }
    for (std::string& key : textsOf(decoder.expire(1.0))) keys.push_back(std::move(key));
    EXPECT_EQ(keys, wanted) << "cut after " << cut << " bytes: got " << shown(keys);
  }
}

// At 1200 baud a report of 8 bytes takes 67 ms: its end comes after the Escape delay.
TEST(TerminalKeyDecoder, AReportSplitBySlowLinkStaysWhole) {
  KeyDecoder decoder(settingsFor("xterm-256color"));
  EXPECT_TRUE(decoder.feed("\x1b[12", 0.0).empty());
  EXPECT_TRUE(decoder.expire(0.06).empty()) << "past the Escape delay, a parameter has come";
  EXPECT_EQ(textsOf(decoder.feed(";34Rr", 0.07)), (std::vector<std::string>{kReport, "r"}));
  // "\x1b[" alone may still be Alt+[, so it keeps the short delay; only a parameter byte earns the
  // longer wait.
  EXPECT_TRUE(decoder.feed("\x1b[", 1.0).empty());
  EXPECT_EQ(textsOf(decoder.expire(1.0 + kDelay)), std::vector<std::string>{scanKey(26)})
      << "no parameter yet: Alt+[ after the Escape delay";
  EXPECT_TRUE(decoder.feed("\x1b[5", 2.0).empty());
  EXPECT_TRUE(decoder.expire(2.4).empty());
  // Half a second after the last byte the unfinished sequence is given up without a key, and the
  // deadline goes with it.
  EXPECT_TRUE(decoder.expire(2.5).empty()) << "the cut sequence is dropped at last";
  EXPECT_FALSE(decoder.deadline().has_value());
}

// UTF-8 is decoded first and then looked up in the code page: U+00E9 becomes 0x82. A malformed
// sequence costs one refusal, and a plain character that breaks it off, such as "(" after 0xC3, is
// still read as a key. The character cut short is refused only when expire runs.
TEST(TerminalKeyDecoder, TypedCharactersBecomeTheirCodePageBytes) {
  expectKeys(
      {
          {"e acute is 130", "\xc3\xa9", {"\x82"}},
          {"C cedilla, y diaeresis, pound, a middle dot",
           "\xc3\x87\xc3\xbf\xc2\xa3\xc2\xb7",
           {"\x80", "\x98", "\x9c", "\xfa"}},
          {"among ASCII",
           "a\xc3\xa9"
           "b",
           {"a", "\x82", "b"}},
          {"the euro sign is not in the code page", "\xe2\x82\xac", {kRefused}},
          {"nor is a Cyrillic letter", "\xd0\x96", {kRefused}},
          {"a glyph of a control byte is no typed byte", "\xe2\x98\xba", {kRefused}},
          {"bytes that are no UTF-8", "\xff\xc3(", {kRefused, kRefused, "("}},
          {"an overlong form and a surrogate", "\xe0\x81\xbf\xed\xa0\x80", {kRefused, kRefused}},
          {"a character cut short", "\xe2\x82", {kRefused}},
      },
      settingsFor("xterm-256color"));
}

TEST(TerminalKeyDecoder, WithoutUtf8TheLocalesCharactersAreRead) {
  KeyDecoderSettings latin1 = settingsFor("xterm");
  latin1.utf8 = false;
  // Latin-1 byte values equal their Unicode numbers, so the table entry for 0xE9, at index 0x69,
  // holds 0xE9.
  for (int byte = 0x80; byte <= 0xFF; ++byte) latin1.highCharacters[byte - 0x80] = byte;
  expectKeys({{"e acute in Latin-1", "\xe9", {"\x82"}}, {"no such glyph", "\xa4", {kRefused}}},
             latin1);
  KeyDecoderSettings ascii = settingsFor("xterm");
  ascii.utf8 = false;  // no character at all above 0x7F
  expectKeys({{"nothing above ASCII", "\xe9z", {kRefused, "z"}}}, ascii);
}

}  // namespace
}  // namespace rs422
