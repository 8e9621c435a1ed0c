// SPDX-License-Identifier: MIT
#include "support/fake_keyboard.hpp"

#include <algorithm>
#include <optional>

namespace rs422::testing {

// Plays back a scripted queue of keys against the fake clock. A poll takes the front key once its
// time has come; a wait moves the clock to the earliest possible wake-up instead of blocking. Keys
// leave in the order queued, so a later-timed front key holds back those behind it.
std::string FakeKeyboard::pollKey() {
  ++polls_;
  if (keys_.empty() || keys_.front().at > clock_.now()) return {};
  std::string key = keys_.front().text;
  keys_.pop_front();
  return key;
}

void FakeKeyboard::waitForInput(bool alsoPort, double timeoutSeconds) {
  if (!keys_.empty() && keys_.front().at <= clock_.now()) return;
  if (keys_.empty() && !checkpoints_.empty()) {
    // Taken off the queue before it runs, so it can queue keys or another checkpoint itself.
    auto checkpoint = std::move(checkpoints_.front());
    checkpoints_.pop_front();
    checkpoint();
    return;
  }
  std::optional<double> wake;
  if (!keys_.empty()) wake = keys_.front().at;
  if (alsoPort) {
    if (const auto arrival = port_.nextArrival())
      wake = wake ? std::min(*wake, *arrival) : *arrival;
  }
  // A negative timeout sets no limit. At 36000 with a key due at 36005, a timeout of 2 wakes at
  // 36002.
  if (timeoutSeconds >= 0) {
    const double limit = clock_.now() + timeoutSeconds;
    wake = wake ? std::min(*wake, limit) : limit;
  }
  if (!wake) throw ScriptEnded{};
  clock_.advanceTo(*wake);
}

void FakeKeyboard::type(const std::string& keys) {
  for (char c : keys) keys_.push_back({clock_.now(), std::string(1, c)});
}

void FakeKeyboard::typeAt(double time, const std::string& key) {
  keys_.push_back({time, key});
}

}  // namespace rs422::testing
