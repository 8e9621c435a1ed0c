// SPDX-License-Identifier: MIT
// The polled keyboard.
//
//   pollKey       - never waits: "", one character, or "\0" and the PC scan code
//   waitForInput  - sleeps until a key may be waiting, the open port has received bytes
//                   (with `alsoPort`), or `timeoutSeconds` pass (negative: no limit); each
//                   system's keyboard knows how to wait on its port
#pragma once

#include <string>

namespace rs422 {

// Key texts of the function and cursor keys: a zero byte and the scan code.
inline std::string scanKey(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

namespace scan {
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::string pollKey() = 0;
  virtual void waitForInput(bool alsoPort, double timeoutSeconds) = 0;
};

}  // namespace rs422
