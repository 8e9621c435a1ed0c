// SPDX-License-Identifier: MIT
// The PC key texts of the terminal's keys: what pollKey returns for them.
//
//   TerminalKey   - the named keys a terminal sends as sequences
//   TerminalKeySequence - the bytes a terminal sends for a named key
//   KeyModifiers  - Shift, Ctrl and Alt held with a key
//   namedKeyText  - "", or "\0" and the PC scan code of a named key with its modifiers; a key
//                   with Alt gets the PC's Alt code, which no command and no edit uses
//   altKeyText    - Alt with a typed character: "\0" and the PC's Alt code of that key
#pragma once

#include <cstdint>
#include <string>

namespace rs422 {

enum class TerminalKey : std::uint8_t {
  up,
  down,
  left,
  right,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  deleteKey,
  backspace,
  enter,
  backTab,
  keypadCentre,
  f1,  // f1 to f12 follow each other
  f12 = f1 + 11,
};

inline TerminalKey functionKey(int number) {
  return static_cast<TerminalKey>(static_cast<int>(TerminalKey::f1) + number - 1);
}

struct TerminalKeySequence {
  std::string bytes;
  TerminalKey key;
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

std::string namedKeyText(TerminalKey key, KeyModifiers modifiers);
std::string altKeyText(std::uint8_t character);

}  // namespace rs422
