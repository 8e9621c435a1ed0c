// SPDX-License-Identifier: MIT
// Headless Chromium driven through its DevTools protocol on a pipe (--remote-debugging-pipe:
// JSON messages ending in a NUL byte, commands on the browser's descriptor 3, answers and
// events on its descriptor 4), for tests that open a page and read what it drew. Every wait
// has a bound.
//
//   DevToolsBrowser::start  - Chromium from $RS422_CHROMIUM, else `chromium` on PATH; as root
//                             only, --no-sandbox, without which it does not start as root
//   open                    - a new page, attached, its console and log enabled, at `url`,
//                             once its load event has fired
//   evaluate                - an expression's value in the page, returned by value
//   errors                  - what the page reported as errors: exceptions thrown, console
//                             errors and log entries of level error
//   screenshot              - the whole page as PNG into a file
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/json_reader.hpp"

namespace rs422::testing {

class DevToolsBrowser {
 public:
  // Nothing, with `error` set, when Chromium cannot be started.
  static std::unique_ptr<DevToolsBrowser> start(const std::string& profileDirectory,
                                                std::string& error);
  ~DevToolsBrowser();
  DevToolsBrowser(const DevToolsBrowser&) = delete;
  DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

  bool open(const std::string& url, std::chrono::milliseconds limit, std::string& error);
  std::optional<JsonValue> evaluate(const std::string& expression, std::chrono::milliseconds limit,
                                    std::string& error);
  const std::vector<std::string>& errors() const { return errors_; }
  bool screenshot(const std::string& path, std::chrono::milliseconds limit, std::string& error);

 private:
  DevToolsBrowser(pid_t pid, int commands, int answers)
      : pid_(pid), commands_(commands), answers_(answers) {}

  // Sends a command (to the page's session when `toPage`) and waits for its answer.
  std::optional<JsonValue> call(const std::string& method, const std::string& params, bool toPage,
                                std::chrono::milliseconds limit, std::string& error);
  // The next message, or nothing once `deadline` has passed.
  std::optional<JsonValue> next(std::chrono::steady_clock::time_point deadline, std::string& error);
  void note(const JsonValue& message);

  pid_t pid_;
  int commands_;
  int answers_;
  int lastId_ = 0;
  std::string session_;
  std::string buffer_;
  std::vector<std::string> events_;  // methods of the page's events seen so far
  std::vector<std::string> errors_;
};

}  // namespace rs422::testing
