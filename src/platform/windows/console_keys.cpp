// SPDX-License-Identifier: MIT
#include "platform/windows/console_keys.hpp"

#include <optional>

#include "platform/cp437.hpp"
#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

constexpr char kEscape = '\x1b';

bool isScanKey(int code) {
  const bool functionKey = code >= scan::kF1 && code < scan::kF1 + 10;
  const bool cursorBlock = code >= scan::kHome && code <= scan::kDelete;
  // Keypad minus, 5 and plus sit among the cursor block's codes but are no cursor keys.
  constexpr int kKeypadMinus = 74;
  constexpr int kKeypadFive = 76;
  constexpr int kKeypadPlus = 78;
  return functionKey ||
         (cursorBlock && code != kKeypadMinus && code != kKeypadFive && code != kKeypadPlus);
}

std::optional<std::string> keyTextOf(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return std::nullopt;
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool control = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const wchar_t character = key.uChar.UnicodeChar;
  // AltGr arrives as Alt with Control and types a character of the layout; Alt alone
  // makes a combination that is no key of the program.
  if (alt && !(control && character != 0)) return std::nullopt;
  if (character != 0) {
    const std::optional<std::uint8_t> byte = cp437ByteOf(static_cast<char32_t>(character));
    if (!byte) return std::nullopt;
    return std::string(1, static_cast<char>(*byte));
  }
  // Wine's console on a terminal gives Escape without its character.
  if (key.wVirtualKeyCode == VK_ESCAPE) return std::string(1, kEscape);
  if (isScanKey(key.wVirtualScanCode)) return scanKey(key.wVirtualScanCode);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> keyTextsOf(const KEY_EVENT_RECORD& key) {
  const std::optional<std::string> text = keyTextOf(key);
  if (!text) return {};
  const int repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  return std::vector<std::string>(static_cast<std::size_t>(repeats), *text);
}

}  // namespace rs422
