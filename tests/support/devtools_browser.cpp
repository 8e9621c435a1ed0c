// SPDX-License-Identifier: MIT
#include "support/devtools_browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "log/json_text.hpp"
#include "support/child_process.hpp"

namespace rs422::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Drives a headless Chromium over two pipes with DevTools messages, each a JSON text ended by a
// null byte. start forks the browser; open must succeed before evaluate or screenshot, because it
// obtains the session id that page commands carry. call writes a command, then reads through next
// until the answer with its id arrives, handing what it reads to note, which collects event names
// and page errors. Failures return null, false or an empty optional, with the reason in `error`.
std::string base64Decoded(const std::string& text) {
  std::string bytes;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int digit;
    if (c >= 'A' && c <= 'Z') {
      digit = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      digit = c - '0' + 52;
    } else if (c == '+') {
      digit = 62;
    } else if (c == '/') {
      digit = 63;
    } else {
      // Padding and line breaks carry no bits, so they are skipped; fewer than 8 bits left at the
      // end are dropped.
      continue;
    }
    // For "TWFu", T=19 and W=22 give 19*64+22 = 1238 in 12 bits; shifting out the low 4 leaves 77,
    // 'M'. Those 4 bits stay for the next byte. Older high bits may overflow, since the mask
    // discards them.
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return bytes;
}

// A variable that is set but empty counts as unset. The bare name is found through PATH by execvp.
std::string chromiumPath() {
  const char* set = std::getenv("RS422_CHROMIUM");
  return set != nullptr && *set != '\0' ? set : "chromium";
}

}  // namespace

std::unique_ptr<DevToolsBrowser> DevToolsBrowser::start(const std::string& profileDirectory,
                                                        std::string& error) {
  int toBrowser[2];
  int fromBrowser[2];
  if (pipe(toBrowser) < 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe(fromBrowser) < 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(toBrowser[0]);
    close(toBrowser[1]);
    return nullptr;
  }
  // The flags that keep Chromium from reaching for the network at start.
  std::vector<std::string> arguments = {chromiumPath(),
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profileDirectory,
                                        "--remote-debugging-pipe",
                                        "--window-size=1200,900"};
  // Chromium refuses to start as root with its sandbox on.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back("about:blank");
  // The array is built before the fork and points into `arguments`, which must not change after
  // this.
  std::vector<char*> argv = argumentPointers(arguments);
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    for (int fd : {toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1]}) close(fd);
    return nullptr;
  }
  if (pid == 0) {
    // The browser reads commands on 3 and writes on 4.
    const int in = dup(toBrowser[0]);
    const int out = dup(fromBrowser[1]);
    // The pipe ends are copied first because one of them may already be number 3 or 4, and dup2
    // onto it would close it.
    if (in < 0 || out < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0) _exit(127);
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet >= 0) {
      dup2(quiet, 0);
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    // Drops the copies and the inherited pipe ends. If the browser kept the write end of its own
    // command pipe, it would never see end of file there.
    for (int fd = 5; fd < 1024; ++fd) close(fd);
    execvp(argv[0], argv.data());
    // Reached only when exec fails. start has already succeeded in the parent by then, so the
    // failure shows up later as a closed pipe.
    _exit(127);
  }
  // While the parent held the browser's write end, read could never report that the browser had
  // gone.
  close(toBrowser[0]);
  close(fromBrowser[1]);
  // A read that finds nothing then returns EAGAIN instead of blocking past the deadline in next.
  fcntl(fromBrowser[0], F_SETFL, fcntl(fromBrowser[0], F_GETFL) | O_NONBLOCK);
  // Applies to the whole test process: writing to a browser that has ended fails with EPIPE rather
  // than killing the tests.
  signal(SIGPIPE, SIG_IGN);
  return std::unique_ptr<DevToolsBrowser>(new DevToolsBrowser(pid, toBrowser[1], fromBrowser[0]));
}

// Asks the browser to close and ignores the outcome, since it may be gone already. It then has 10
// s to end before it is killed.
DevToolsBrowser::~DevToolsBrowser() {
  std::string ignored;
  call("Browser.close", "{}", false, std::chrono::seconds(5), ignored);
  close(commands_);
  close(answers_);
  reapOrKill(pid_, std::chrono::seconds(10));
}

// Takes one message, from the buffer if a complete one is there, even when the deadline has
// passed. Otherwise it reads more until a null byte arrives.
std::optional<JsonValue> DevToolsBrowser::next(Clock::time_point deadline, std::string& error) {
  for (;;) {
    const std::size_t end = buffer_.find('\0');
    if (end != std::string::npos) {
      const std::string text = buffer_.substr(0, end);
      // One read can bring several messages; the bytes after the null stay for the next call.
      buffer_.erase(0, end + 1);
      std::optional<JsonValue> message = parseJson(text, &error);
      if (!message) error = "the browser sent what is not JSON: " + error;
      return message;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      error = "no answer from the browser in time";
      return std::nullopt;
    }
    pollfd watch{answers_, POLLIN, 0};
    // Waits at most 1 s at a time, which also keeps the value within int. A timeout or an
    // interrupted poll goes round again to check the deadline.
    const int ready = poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) {
      error = std::string("poll: ") + std::strerror(errno);
      return std::nullopt;
    }
    if (ready <= 0) continue;
    char chunk[65536];
    const ssize_t got = read(answers_, chunk, sizeof chunk);
    if (got == 0) {
      error = "the browser closed its pipe";
      return std::nullopt;
    }
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      error = std::string("read: ") + std::strerror(errno);
      return std::nullopt;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

// Answers to commands have no method and are ignored. Each event's name is kept for open to
// search, and three kinds also add a line to errors_.
void DevToolsBrowser::note(const JsonValue& message) {
  const std::string method = message["method"].text;
  if (method.empty()) return;
  events_.push_back(method);
  const JsonValue& params = message["params"];
  if (method == "Runtime.exceptionThrown") {
    const JsonValue& details = params["exceptionDetails"];
    std::string text = details["text"].text;
    if (details["exception"].has("description"))
      text += " " + details["exception"]["description"].text;
    errors_.push_back("exception: " + text);
  } else if (method == "Runtime.consoleAPICalled" && params["type"].text == "error") {
    std::string text;
    for (const JsonValue& argument : params["args"].items) {
      // String arguments carry their text in `value`; for other kinds the readable form is taken
      // from `description`.
      text += argument.has("value") && argument["value"].kind == JsonValue::Kind::string
                  ? argument["value"].text
                  : argument["description"].text;
      text += " ";
    }
    errors_.push_back("console error: " + text);
  } else if (method == "Log.entryAdded" && params["entry"]["level"].text == "error") {
    errors_.push_back("log error: " + params["entry"]["text"].text + " " +
                      params["entry"]["url"].text);
  }
}

// `params` must already be JSON text, as it is pasted in unescaped. With toPage the command is
// addressed to the session that open attached.
std::optional<JsonValue> DevToolsBrowser::call(const std::string& method, const std::string& params,
                                               bool toPage, std::chrono::milliseconds limit,
                                               std::string& error) {
  const int id = ++lastId_;
  std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":" + jsonString(method) +
                        ",\"params\":" + params;
  if (toPage) command += ",\"sessionId\":" + jsonString(session_);
  command += "}";
  command += '\0';
  const Clock::time_point deadline = Clock::now() + limit;
  // A pipe may take only part of a command, so the rest is sent from where the last write stopped.
  for (std::size_t sent = 0; sent < command.size();) {
    const ssize_t n = write(commands_, command.data() + sent, command.size() - sent);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("write to the browser: ") + std::strerror(errno);
      return std::nullopt;
    }
    sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    std::optional<JsonValue> message = next(deadline, error);
    if (!message) return std::nullopt;
    note(*message);
    // Events have no id, and a late answer to a call that timed out has a smaller one; both are
    // passed over.
    if (!message->has("id") || message->operator[]("id").number != id) continue;
    if (message->has("error")) {
      error = method + ": " + (*message)["error"]["message"].text;
      return std::nullopt;
    }
    return (*message)["result"];
  }
}

// The limit applies to each step: six calls and the wait for the load, so up to seven times
// `limit` in all.
bool DevToolsBrowser::open(const std::string& url, std::chrono::milliseconds limit,
                           std::string& error) {
  std::optional<JsonValue> target =
      call("Target.createTarget", "{\"url\":\"about:blank\"}", false, limit, error);
  if (!target) return false;
  std::optional<JsonValue> attached =
      call("Target.attachToTarget",
           "{\"targetId\":" + jsonString((*target)["targetId"].text) + ",\"flatten\":true}", false,
           limit, error);
  if (!attached) return false;
  session_ = (*attached)["sessionId"].text;
  // Enabled before navigating, so that errors during the page's own loading are reported too.
  for (const char* domain : {"Runtime.enable", "Log.enable", "Page.enable"}) {
    if (!call(domain, "{}", true, limit, error)) return false;
  }
  // Forgets earlier events, so that a load event already noted for the blank page is not taken for
  // this one.
  events_.clear();
  if (!call("Page.navigate", "{\"url\":" + jsonString(url) + "}", true, limit, error)) return false;
  const Clock::time_point deadline = Clock::now() + limit;
  // The load event may already have been noted while call waited for the navigate answer, so the
  // list is searched before reading more.
  while (std::find(events_.begin(), events_.end(), "Page.loadEventFired") == events_.end()) {
    std::optional<JsonValue> message = next(deadline, error);
    if (!message) {
      error = "the page did not load: " + error;
      return false;
    }
    note(*message);
  }
  return true;
}

std::optional<JsonValue> DevToolsBrowser::evaluate(const std::string& expression,
                                                   std::chrono::milliseconds limit,
                                                   std::string& error) {
  std::optional<JsonValue> result = call(
      "Runtime.evaluate", "{\"expression\":" + jsonString(expression) + ",\"returnByValue\":true}",
      true, limit, error);
  if (!result) return std::nullopt;
  // A throwing expression is still a successful protocol answer, so call does not report it as an
  // error.
  if (result->has("exceptionDetails")) {
    error = "the expression threw: " + (*result)["exceptionDetails"]["text"].text;
    return std::nullopt;
  }
  return (*result)["result"]["value"];
}

bool DevToolsBrowser::screenshot(const std::string& path, std::chrono::milliseconds limit,
                                 std::string& error) {
  std::optional<JsonValue> metrics = call("Page.getLayoutMetrics", "{}", true, limit, error);
  if (!metrics) return false;
  const JsonValue& size = (*metrics)["cssContentSize"];
  // The clip spans the whole content, not just the window: a page 3000 high gives an image 3000
  // high, though the window is 900.
  const std::string clip = "{\"x\":0,\"y\":0,\"width\":" + std::to_string(size["width"].number) +
                           ",\"height\":" + std::to_string(size["height"].number) + ",\"scale\":1}";
  std::optional<JsonValue> shot =
      call("Page.captureScreenshot",
           "{\"format\":\"png\",\"captureBeyondViewport\":true,\"clip\":" + clip + "}", true, limit,
           error);
  if (!shot) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << base64Decoded((*shot)["data"].text);
  file.close();
  // Checked after close, which flushes, so a failed open, write or flush all end here.
  if (!file) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace rs422::testing
