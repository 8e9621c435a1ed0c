// SPDX-License-Identifier: MIT
#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

// Tests the step from Windows key events to the texts that the keyboard polling hands out. This
// helper builds an event from the few fields that matter, a table pairs such events with the
// expected texts, and one loop passes each event to keyTextsOf. No console is opened, so layouts
// and modifier states can be tried that the machine's own keyboard may not have.
KEY_EVENT_RECORD keyEvent(bool down, WORD virtualKey, WORD scanCode, wchar_t character,
                          DWORD state = 0, WORD repeats = 1) {
  // The braces zero the whole record first, so no field holds a leftover value.
  KEY_EVENT_RECORD key{};
  key.bKeyDown = down;
  key.wRepeatCount = repeats;
  key.wVirtualKeyCode = virtualKey;
  key.wVirtualScanCode = scanCode;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return key;
}

struct KeyCase {
  const char* what;
  KEY_EVENT_RECORD key;
  // One entry for each key press the program should see; an empty list means that the event is
  // swallowed.
  std::vector<std::string> texts;
};

using Texts = std::vector<std::string>;

// A character, where the event has one, gives the text as a code page 437 byte: U+00E9 becomes
// 0x82, and U+20AC, which has no byte there, gives nothing. Keys without a character go by their
// scan code, so F10 is 59 + 9 = 68. Alt alone suppresses a key, but AltGr arrives as right Alt
// with left Ctrl and must keep its "@". A repeat count of 3 gives three texts from one event.
TEST(ConsoleKeys, KeyEventsGiveThePollKeyTexts) {
  const std::vector<KeyCase> cases{
      {"a letter", keyEvent(true, 'A', 0x1E, L'a'), Texts{"a"}},
      {"a capital", keyEvent(true, 'A', 0x1E, L'A', SHIFT_PRESSED), Texts{"A"}},
      {"a digit", keyEvent(true, '7', 0x08, L'7'), Texts{"7"}},
      {"space", keyEvent(true, VK_SPACE, 0x39, L' '), Texts{" "}},
      {"Enter", keyEvent(true, VK_RETURN, 0x1C, L'\r'), Texts{"\r"}},
      {"Backspace", keyEvent(true, VK_BACK, 0x0E, L'\b'), Texts{"\b"}},
      {"Escape", keyEvent(true, VK_ESCAPE, 0x01, L'\x1b'), Texts{"\x1b"}},
      {"Escape without its character", keyEvent(true, VK_ESCAPE, 0x01, 0), Texts{"\x1b"}},
      {"Ctrl+A", keyEvent(true, 'A', 0x1E, L'\x01', LEFT_CTRL_PRESSED), Texts{"\x01"}},
      {"an accented letter in code page 437", keyEvent(true, 0, 0, L'\u00E9'), Texts{"\x82"}},
      {"a character code page 437 lacks", keyEvent(true, 0, 0, L'\u20AC'), Texts{}},
      {"AltGr with a character",
       keyEvent(true, 'Q', 0x10, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), Texts{"@"}},
      {"F1", keyEvent(true, VK_F1, 59, 0), Texts{scanKey(scan::kF1)}},
      {"F10", keyEvent(true, VK_F10, 68, 0), Texts{scanKey(scan::kF1 + 9)}},
      {"Up", keyEvent(true, VK_UP, 72, 0, ENHANCED_KEY), Texts{scanKey(scan::kUp)}},
      {"Left", keyEvent(true, VK_LEFT, 75, 0, ENHANCED_KEY), Texts{scanKey(scan::kLeft)}},
      {"Home on the keypad", keyEvent(true, VK_HOME, 71, 0), Texts{scanKey(scan::kHome)}},
      {"Insert", keyEvent(true, VK_INSERT, 82, 0, ENHANCED_KEY), Texts{scanKey(scan::kInsert)}},
      {"Delete", keyEvent(true, VK_DELETE, 83, 0, ENHANCED_KEY), Texts{scanKey(scan::kDelete)}},
      {"Page Down", keyEvent(true, VK_NEXT, 81, 0, ENHANCED_KEY), Texts{scanKey(scan::kPageDown)}},
      {"a repeated key", keyEvent(true, 'B', 0x30, L'b', 0, 3), Texts{"b", "b", "b"}},
      {"a release", keyEvent(false, 'A', 0x1E, L'a'), Texts{}},
      {"a released function key", keyEvent(false, VK_F1, 59, 0), Texts{}},
      {"Alt with a letter", keyEvent(true, 'X', 0x2D, L'x', LEFT_ALT_PRESSED), Texts{}},
      {"Alt with a function key", keyEvent(true, VK_F4, 62, 0, LEFT_ALT_PRESSED), Texts{}},
      {"Shift alone", keyEvent(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED), Texts{}},
      {"Ctrl alone", keyEvent(true, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED), Texts{}},
      {"Caps Lock", keyEvent(true, VK_CAPITAL, 0x3A, 0), Texts{}},
      {"keypad 5 without Num Lock", keyEvent(true, VK_CLEAR, 76, 0), Texts{}},
  };
  // The case's name goes into the message, as the record itself would say little in a failure.
  for (const KeyCase& c : cases) EXPECT_EQ(keyTextsOf(c.key), c.texts) << c.what;
}

}  // namespace
}  // namespace rs422
