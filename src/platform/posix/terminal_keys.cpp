// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_keys.hpp"

#include <array>
#include <string_view>

#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

// Turns a named key with its modifiers, or a character typed with Alt, into the text the program
// reads for it. namedKeyText takes function keys first, then the keys with a text of their own,
// and looks the rest up in a table of plain, Ctrl and Alt codes. altKeyText finds the code by the
// character instead. Nothing here keeps state, and when modifiers are combined Alt wins over Ctrl
// and Ctrl over Shift.
constexpr char kBackspace = '\x08';

// PC scan codes of the keys that have one, plain and with Ctrl or Alt (0: none).
struct ScanCodes {
  int plain;
  int ctrl;
  int alt;
};

ScanCodes cursorKeyCodes(TerminalKey key) {
  switch (key) {
    case TerminalKey::up:
      return {scan::kUp, 141, 152};
    case TerminalKey::down:
      return {scan::kDown, 145, 160};
    case TerminalKey::left:
      return {scan::kLeft, 115, 155};
    case TerminalKey::right:
      return {scan::kRight, 116, 157};
    case TerminalKey::home:
      return {scan::kHome, 119, 151};
    case TerminalKey::end:
      return {scan::kEnd, 117, 159};
    case TerminalKey::pageUp:
      return {scan::kPageUp, 132, 153};
    case TerminalKey::pageDown:
      return {scan::kPageDown, 118, 161};
    case TerminalKey::insert:
      return {scan::kInsert, 146, 162};
    case TerminalKey::deleteKey:
      return {scan::kDelete, 147, 163};
    default:
      // namedKeyText has answered the other keys before it asks here.
      return {0, 0, 0};
  }
}

// F1 to F10: plain 59.., Shift 84.., Ctrl 94.., Alt 104..; F11 and F12 give nothing.
std::string functionKeyText(int number, KeyModifiers modifiers) {
  if (number > 10) return "";
  // F3 has offset 2: 106 with Alt, 96 with Ctrl, 86 with Shift. The order of the tests decides
  // when several are held.
  const int offset = number - 1;
  if (modifiers.alt) return scanKey(104 + offset);
  if (modifiers.ctrl) return scanKey(94 + offset);
  if (modifiers.shift) return scanKey(84 + offset);
  return scanKey(scan::kF1 + offset);
}

// Alt codes of the US keyboard's keys by the character they type, shifted or not.
constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// The code of each row's first letter; the others count up from it, so 'd' is 30 + 2 = 32.
constexpr int kLetterRowStarts[] = {16, 30, 44};
constexpr std::string_view kDigits = "1234567890";
// Same order as kDigits, since the position gives the code: '2' and '@' are both 121.
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";
constexpr int kFirstDigitAltCode = 120;

struct AltCode {
  char character;
  int code;
};
constexpr std::array<AltCode, 28> kPunctuationAltCodes{{
    {'-', 130}, {'_', 130}, {'=', 131},  {'+', 131}, {'[', 26},   {'{', 26},    {']', 27},
    {'}', 27},  {';', 39},  {':', 39},   {'\'', 40}, {'"', 40},   {'`', 41},    {'~', 41},
    {'\\', 43}, {'|', 43},  {',', 51},   {'<', 51},  {'.', 52},   {'>', 52},    {'/', 53},
    {'?', 53},  {' ', 57},  {'\x1b', 1}, {'\r', 28}, {'\t', 165}, {'\x7f', 14}, {'\x08', 14},
}};

int letterAltCode(char lower) {
  for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
    const std::size_t at = kLetterRows[row].find(lower);
    if (at != std::string_view::npos) return kLetterRowStarts[row] + static_cast<int>(at);
  }
  return 0;
}

int altCodeOf(std::uint8_t character) {
  if (character >= 'A' && character <= 'Z') character = static_cast<std::uint8_t>(character + 32);
  // Ctrl and Alt with a letter: the letter's code.
  if (character >= 1 && character <= 26 && character != '\t' && character != '\r' &&
      character != kBackspace) {
    // Byte 17 becomes 'q', code 16. Tab, carriage return and backspace are left out above because
    // they are keys of their own in kPunctuationAltCodes.
    character = static_cast<std::uint8_t>('a' + character - 1);
  }
  if (character >= 'a' && character <= 'z') return letterAltCode(static_cast<char>(character));
  const auto c = static_cast<char>(character);
  for (std::string_view digits : {kDigits, kShiftedDigits}) {
    const std::size_t at = digits.find(c);
    if (at != std::string_view::npos) return kFirstDigitAltCode + static_cast<int>(at);
  }
  for (const AltCode& entry : kPunctuationAltCodes) {
    if (entry.character == c) return entry.code;
  }
  // Byte 0 ends here too: the decoder passes it for Alt with a character the code page lacks.
  return 0;
}

}  // namespace

std::string namedKeyText(TerminalKey key, KeyModifiers modifiers) {
  // The function keys are the last enumerators; a key added after f12 would be taken for one of
  // them.
  if (key >= TerminalKey::f1) {
    return functionKeyText(static_cast<int>(key) - static_cast<int>(TerminalKey::f1) + 1,
                           modifiers);
  }
  switch (key) {
    case TerminalKey::backspace:
      return modifiers.alt ? scanKey(14) : std::string(1, kBackspace);
    case TerminalKey::enter:
      if (modifiers.alt) return scanKey(28);
      return modifiers.ctrl ? "\n" : "\r";
    case TerminalKey::backTab:
      return scanKey(modifiers.alt ? 165 : 15);
    case TerminalKey::keypadCentre:
      // The decoder drops an empty text, so this key types nothing.
      return "";
    default:
      break;
  }
  const ScanCodes codes = cursorKeyCodes(key);
  if (modifiers.alt) return scanKey(codes.alt);
  if (modifiers.ctrl) return scanKey(codes.ctrl);
  return scanKey(codes.plain);  // Shift moves the cursor as the plain key does
}

std::string altKeyText(std::uint8_t character) {
  return scanKey(altCodeOf(character));
}

}  // namespace rs422
