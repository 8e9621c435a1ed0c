// SPDX-License-Identifier: MIT
// The terminal's modes while the program has it, and a way to write to it without blocking.
//
//   rawModesOf         - the shell's modes with every key passed through as it is typed (no
//                        echo, no line editing, no signals, no flow control, no translation
//                        of carriage return), output untouched, and reads that never wait
//   NonBlockingOutput  - a descriptor of the terminal on which writes never block: an open
//                        file description of its own where the terminal's name can be opened,
//                        so that the shell's stays as it is; else the shared one with
//                        O_NONBLOCK set, and restored by `restore` (and on a crash)
#pragma once

#include <termios.h>

namespace rs422 {

termios rawModesOf(const termios& shellModes);

class NonBlockingOutput {
 public:
  explicit NonBlockingOutput(int terminal);
  ~NonBlockingOutput();
  NonBlockingOutput(const NonBlockingOutput&) = delete;
  NonBlockingOutput& operator=(const NonBlockingOutput&) = delete;

  int descriptor() const { return descriptor_; }
  // The shared descriptor whose flags were changed and its flags before, or -1.
  int sharedDescriptor() const { return owned_ ? -1 : descriptor_; }
  int sharedFlags() const { return flags_; }
  void restore();

 private:
  int descriptor_ = -1;
  bool owned_ = false;
  int flags_ = 0;
};

}  // namespace rs422
