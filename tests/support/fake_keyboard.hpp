// SPDX-License-Identifier: MIT
// A keyboard that types a script: keys, each available from a time on the fake clock.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/keyboard.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_port.hpp"

namespace rs422::testing {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnded {};

class FakeKeyboard final : public Keyboard {
 public:
  FakeKeyboard(FakeClock& clock, FakePort& port) : clock_(clock), port_(port) {}

  std::string pollKey() override;
  void waitForInput(bool alsoPort, double timeoutSeconds) override;

  void type(const std::string& keys);                // each byte one key, available now
  void typeAt(double time, const std::string& key);  // one key, available from `time`
  void typeLine(const std::string& line) { type(line + "\r"); }
  void press(int scanCode) { keys_.push_back({clock_.now(), scanKey(scanCode)}); }
  // Called, once, when the program waits for a key and the script has run out: a test looks
  // at the program in the middle of an operation and may type more.
  void whenIdle(std::function<void()> checkpoint) { checkpoints_.push_back(std::move(checkpoint)); }
  bool empty() const { return keys_.empty(); }
  int polls() const { return polls_; }

 private:
  struct Key {
    double at;
    std::string text;
  };
  FakeClock& clock_;
  FakePort& port_;
  std::deque<Key> keys_;
  std::deque<std::function<void()>> checkpoints_;
  int polls_ = 0;
};

}  // namespace rs422::testing
