#include "platform/posix/terminal_keys.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

std::string shown(const std::string& text) {
  std::string out;
  for (unsigned char byte : text) out += "[" + std::to_string(byte) + "]";
  return out;
}

TEST(TerminalKeys, KeyCodesGiveTheirPcKeys) {
  struct Case {
    int code;
    std::string text;
  };
  const Case cases[] = {
      {KEY_F(1), scanKey(59)},  {KEY_F(5), scanKey(63)},   {KEY_F(10), scanKey(68)},
      {KEY_UP, scanKey(72)},    {KEY_DOWN, scanKey(80)},   {KEY_LEFT, scanKey(75)},
      {KEY_RIGHT, scanKey(77)}, {KEY_HOME, scanKey(71)},   {KEY_END, scanKey(79)},
      {KEY_PPAGE, scanKey(73)}, {KEY_NPAGE, scanKey(81)},  {KEY_IC, scanKey(82)},
      {KEY_DC, scanKey(83)},    {KEY_A1, scanKey(71)},     {KEY_C1, scanKey(79)},
      {KEY_FIND, scanKey(71)},  {KEY_SELECT, scanKey(79)}, {KEY_BACKSPACE, "\x08"},
      {KEY_ENTER, "\r"},        {KEY_F(11), ""},           {KEY_F(12), ""},
      {KEY_RESIZE, ""},         {KEY_MOUSE, ""},           {KEY_B2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyTextOf({true, c.code}), c.text)
        << "key code " << c.code << " gave " << shown(keyTextOf({true, c.code}));
  }
}

TEST(TerminalKeys, CharactersGiveTheirByte) {
  struct Case {
    int character;
    std::string text;
  };
  const Case cases[] = {
      {'a', "a"},     {'X', "X"},       {' ', " "},       {'7', "7"},
      {'\r', "\r"},   {'\x1b', "\x1b"}, {'\x03', "\x03"},  // Ctrl-C is a plain key
      {'\t', "\t"},   {0x7F, "\x08"},   {0x08, "\x08"},    // Backspace as DEL or BS
      {0xE9, "\xE9"},                                      // e acute typed: its byte
      {0x263A, ""},                                        // past one byte: ignored
      {0, ""},  // a lone zero byte would look like a scan key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyTextOf({false, c.character}), c.text)
        << "character " << c.character << " gave " << shown(keyTextOf({false, c.character}));
  }
}

TEST(TerminalKeys, KeyCodeAndCharacterOfTheSameValueDiffer) {
  // get_wch reports KEY_UP (0403) and the character U+0103 with the same number.
  EXPECT_EQ(keyTextOf({true, KEY_UP}), scanKey(scan::kUp));
  EXPECT_EQ(keyTextOf({false, KEY_UP}), "");
}

}  // namespace
}  // namespace rs422
