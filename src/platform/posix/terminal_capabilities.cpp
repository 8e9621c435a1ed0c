// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_capabilities.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "platform/shown_text.hpp"

// Last: term.h defines macros of common names for the capabilities.
#include <curses.h>
#include <term.h>

namespace rs422 {
namespace {

// Without the padding ("$<5>", "$<2*/>") that only a terminal of long ago needs: the
// delays it asks for are spent in the line's own time on any terminal of today.
std::string withoutPadding(std::string_view text) {
  std::string bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    // A marker is dropped only when it is closed and holds nothing but digits, dots, stars and
    // slashes. Anything else, such as an unclosed "$<", is copied byte by byte: "ab$<5>c" gives
    // "abc", while "$<x>" stays whole.
    if (text.substr(at).starts_with("$<")) {
      const std::size_t end = text.find('>', at);
      if (end != std::string_view::npos &&
          text.substr(at + 2, end - at - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        at = end + 1;
        continue;
      }
    }
    bytes += text[at++];
  }
  return bytes;
}

// Reads from the description that setupterm made current, so it must run before del_curterm. The
// result is a copy that outlives the description.
std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a string the description lacks and -1 for a name that is no string
  // capability. Both become empty, so callers need only test empty().
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return withoutPadding(value);
}

bool flagCapability(const char* name) {
  // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so a plain truth test
  // would take -1 as set.
  return tigetflag(name) > 0;
}

struct KeyCapability {
  const char* name;
  TerminalKey key;
};

// The keypad's corners and the Find and Select keys stand where some keyboards have Home,
// End and the page keys.
constexpr std::array<KeyCapability, 20> kKeyCapabilities{{
    {"kcuu1", TerminalKey::up},      {"kcud1", TerminalKey::down},
    {"kcub1", TerminalKey::left},    {"kcuf1", TerminalKey::right},
    {"khome", TerminalKey::home},    {"kend", TerminalKey::end},
    {"kpp", TerminalKey::pageUp},    {"knp", TerminalKey::pageDown},
    {"kich1", TerminalKey::insert},  {"kdch1", TerminalKey::deleteKey},
    {"kbs", TerminalKey::backspace}, {"kent", TerminalKey::enter},
    {"kcbt", TerminalKey::backTab},  {"kb2", TerminalKey::keypadCentre},
    {"ka1", TerminalKey::home},      {"kc1", TerminalKey::end},
    {"ka3", TerminalKey::pageUp},    {"kc3", TerminalKey::pageDown},
    {"kfnd", TerminalKey::home},     {"kslt", TerminalKey::end},
}};

std::vector<TerminalKeySequence> keySequences() {
  std::vector<TerminalKeySequence> keys;
  // An absent capability arrives here as an empty string and is dropped by the same length test.
  // Sequences shared by two capabilities are both kept, in table order.
  auto add = [&keys](const std::string& bytes, TerminalKey key) {
    // Single bytes (Backspace as DEL or BS) are read as the characters they are.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') keys.push_back({bytes, key});
  };
  for (const KeyCapability& capability : kKeyCapabilities) {
    add(stringCapability(capability.name), capability.key);
  }
  for (int number = 1; number <= 12; ++number) {
    add(stringCapability(("kf" + std::to_string(number)).c_str()), functionKey(number));
  }
  return keys;
}

TerminalCapabilities capabilitiesOfCurrentTerminal() {
  TerminalCapabilities c;
  c.cursorAddress = stringCapability("cup");
  c.clearScreen = stringCapability("clear");
  c.eraseLine = stringCapability("el");
  c.eraseChars = stringCapability("ech");
  c.repeatChar = stringCapability("rep");
  c.columnAddress = stringCapability("hpa");
  c.insertChars = stringCapability("ich");
  c.deleteChars = stringCapability("dch");
  c.deleteChar = stringCapability("dch1");
  c.cursorRight = stringCapability("cuf1");
  c.cursorRightBy = stringCapability("cuf");
  c.cursorLeft = stringCapability("cub1");
  c.cursorLeftBy = stringCapability("cub");
  c.carriageReturn = stringCapability("cr");
  c.cursorDown = stringCapability("cud1");
  c.cursorDownBy = stringCapability("cud");
  c.cursorUp = stringCapability("cuu1");
  c.cursorUpBy = stringCapability("cuu");
  c.foreground = stringCapability("setaf");
  c.background = stringCapability("setab");
  c.resetAttributes = stringCapability("sgr0");
  c.bold = stringCapability("bold");
  c.blink = stringCapability("blink");
  c.reverse = stringCapability("rev");
  c.ringBell = stringCapability("bel");
  c.visibleBell = stringCapability("flash");
  c.enterFullScreen = stringCapability("smcup");
  c.leaveFullScreen = stringCapability("rmcup");
  c.keypadOn = stringCapability("smkx");
  c.keypadOff = stringCapability("rmkx");
  c.cursorNormal = stringCapability("cnorm");
  c.autoMarginsOff = stringCapability("rmam");
  c.autoMarginsOn = stringCapability("smam");
  c.backColourErase = flagCapability("bce");
  c.autoMargins = flagCapability("am");
  c.eatsNewline = flagCapability("xenl");
  const int colours = tigetnum("colors");
  // Absent colours come back negative and fail the test for 8. A terminal with 256 colours but no
  // setab also counts as 0, since the form needs both foreground and background.
  c.colours = colours >= 8 && !c.foreground.empty() && !c.background.empty() ? colours : 0;
  c.describedColumns = std::max(tigetnum("cols"), 0);
  c.describedLines = std::max(tigetnum("lines"), 0);
  // Without a way to turn attributes off again, none is used.
  if (c.resetAttributes.empty()) c.bold = c.blink = c.reverse = "";
  c.keys = keySequences();
  return c;
}

}  // namespace

TerminalCapabilities loadCapabilities(const std::string& terminalType) {
  if (terminalType.empty()) {
    throw std::runtime_error("TERM is not set: the terminal's type is needed to drive it.");
  }
  int status = 0;
  // Passing a status pointer makes setupterm return its error instead of printing a message and
  // ending the program.
  if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != OK) {
    throw std::runtime_error(status == -1
                                 ? "no terminal descriptions (terminfo) on this system."
                                 : "unknown terminal type (TERM=" + shownText(terminalType) + ").");
  }
  // Hardcopy and generic types are refused even if they have a cup string. The flags must be read
  // while the description is still loaded.
  const bool unusable = flagCapability("hc") || flagCapability("gn");
  TerminalCapabilities capabilities = capabilitiesOfCurrentTerminal();
  // Everything needed has been copied by now. Releasing the description before the check below
  // frees it on the throwing path too.
  del_curterm(cur_term);
  if (unusable || capabilities.cursorAddress.empty()) {
    throw std::runtime_error("this terminal (TERM=" + terminalType +
                             ") cannot move the cursor; the form needs one that can.");
  }
  return capabilities;
}

std::size_t Expansions::KeyHash::operator()(const Key& key) const {
  const auto& [format, first, second] = key;
  // The shift keeps equal parameters from cancelling out and swapped ones apart: (3, 7) mixes in
  // 3145735, (7, 3) mixes in 7340035. A collision costs only time, as the map still compares whole
  // keys.
  return std::hash<std::string>()(format) ^ (static_cast<std::size_t>(first) << 20) ^
         static_cast<std::size_t>(second);
}

const std::string& Expansions::of(const std::string& format, int first, int second) const {
  Key key{format, first, second};
  const auto known = known_.find(key);
  if (known != known_.end()) return known->second;
  // The returned reference stays valid as the map grows, because rehashing does not move its
  // elements and nothing here erases them. It ends with this object.
  return known_.emplace(std::move(key), expand(format, first, second)).first->second;
}

std::string expand(const std::string& format, int first, int second) {
  if (format.empty()) return "";
  // tiparm's result lies in a buffer that later calls reuse, so it is copied at once. With
  // "%i%p1%d;%p2%d", parameters 4 and 9 give "5;10", since %i adds one to both.
  const char* expanded = tiparm(format.c_str(), first, second);
  // Padding is removed again because a delay computed from a parameter, such as "$<%p1%d>",
  // becomes plain digits only after expansion.
  return expanded != nullptr ? withoutPadding(expanded) : "";
}

}  // namespace rs422
