#include "platform/posix/terminal_keys.hpp"

#include <curses.h>

#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

constexpr char kBackspace = '\x08';

std::string keyCodeText(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return scanKey(scan::kF1 + (code - KEY_F(1)));
  switch (code) {
    case KEY_UP:
      return scanKey(scan::kUp);
    case KEY_DOWN:
      return scanKey(scan::kDown);
    case KEY_LEFT:
      return scanKey(scan::kLeft);
    case KEY_RIGHT:
      return scanKey(scan::kRight);
    // Keypad corners and the Find/Select keys some terminals send for Home and End.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return scanKey(scan::kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return scanKey(scan::kEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return scanKey(scan::kPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return scanKey(scan::kPageDown);
    case KEY_IC:
      return scanKey(scan::kInsert);
    case KEY_DC:
      return scanKey(scan::kDelete);
    case KEY_BACKSPACE:
      return std::string(1, kBackspace);
    case KEY_ENTER:
      return "\r";
    default:
      return "";
  }
}

std::string characterText(int character) {
  // Terminals send DEL or BS for Backspace; the PC keyboard gives BS.
  if (character == 0x7F || character == 0x08) return std::string(1, kBackspace);
  // A lone zero byte would read as the start of a scan key; characters past one byte have
  // no place in the program's single-byte texts.
  if (character <= 0 || character > 0xFF) return "";
  return std::string(1, static_cast<char>(character));
}

}  // namespace

std::string keyTextOf(CursesInput input) {
  return input.isKeyCode ? keyCodeText(input.value) : characterText(input.value);
}

}  // namespace rs422
