// SPDX-License-Identifier: MIT
#include "platform/line_entry.hpp"

#include <algorithm>

#include "platform/keyboard.hpp"

namespace rs422 {

namespace {

constexpr char kBackspace = '\x08';
constexpr char kRubout = '\x7f';
constexpr char kEscape = '\x1b';

// The cursor is an index from 0 to text.size(), the latter standing after the last character;
// every edit keeps it in that range.
struct Entry {
  std::string text;
  std::size_t cursor = 0;
  bool inserting = false;
};

// Where the entry stands on the screen. Text written past row 24 scrolls rows 1 to 24 up,
// so the start follows the console's scrolls; row 25 never scrolls.
struct EntryView {
  int startRow = 1;
  int startColumn = 1;
  std::size_t shownLength = 0;
  std::uint64_t scrolls = 0;
};

void followScrolls(const Console& console, EntryView& view) {
  // The difference is capped at kRows while still 64 bits wide, so the narrowing to int cannot
  // overflow. A start on row 23 moves to row 21 after two scrolls, and never above row 1.
  const auto moved = static_cast<int>(std::min<std::uint64_t>(console.scrollCount() - view.scrolls,
                                                              static_cast<std::uint64_t>(kRows)));
  if (view.startRow < kRows) view.startRow = std::max(1, view.startRow - moved);
  view.scrolls = console.scrollCount();
}

EntryView startView(Console& console) {
  // A pending wrap would put the first character on the next row: start there.
  if (console.wrapPending()) console.writeText("\n");
  return EntryView{console.cursorRow(), console.cursorColumn(), 0, console.scrollCount()};
}

// Rewrites the entry from its start, blanks what it no longer covers, places the cursor.
void showEntry(Console& console, EntryView& view, const Entry& entry) {
  // An entry shown with 5 characters and now holding 4 needs 1 blank to wipe the old last
  // character.
  const std::size_t blanks =
      view.shownLength > entry.text.size() ? view.shownLength - entry.text.size() : 0;
  console.moveCursor(view.startRow, view.startColumn);
  console.writeText(entry.text + std::string(blanks, ' '));
  followScrolls(console, view);
  view.shownLength = entry.text.size();
  // Writing the text again up to the cursor lets the console do the wrapping, so no row or column
  // is worked out here. The start row must already be corrected for the scrolls of the first
  // write.
  console.moveCursor(view.startRow, view.startColumn);
  console.writeText(std::string_view(entry.text).substr(0, entry.cursor));
  followScrolls(console, view);
}

void typeCharacter(Console& console, Entry& entry, char c) {
  // Overwriting at the end of the text has nothing to replace and so appends. The length limit
  // applies only where the text grows: a full entry can still be overwritten.
  const bool replaces = !entry.inserting && entry.cursor < entry.text.size();
  if (replaces) {
    entry.text[entry.cursor++] = c;
  } else if (entry.text.size() < kMaxEntryLength) {
    entry.text.insert(entry.cursor++, 1, c);
  } else {
    console.writeText("\a");
  }
}

void editWithScanKey(Entry& entry, int code) {
  switch (code) {
    case scan::kLeft:
      if (entry.cursor > 0) --entry.cursor;
      break;
    case scan::kRight:
      if (entry.cursor < entry.text.size()) ++entry.cursor;
      break;
    case scan::kHome:
      entry.cursor = 0;
      break;
    case scan::kEnd:
      entry.cursor = entry.text.size();
      break;
    case scan::kInsert:
      entry.inserting = !entry.inserting;
      break;
    case scan::kDelete:
      // The cursor stays, so the next character moves under it.
      if (entry.cursor < entry.text.size()) entry.text.erase(entry.cursor, 1);
      break;
    default:
      break;
  }
}

bool isEnter(const std::string& key) {
  return key == "\r" || key == "\n";
}

void editWithKey(Console& console, Entry& entry, const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    // Through unsigned char, codes above 127 stay positive where char is signed.
    editWithScanKey(entry, static_cast<unsigned char>(key[1]));
    return;
  }
  if (key.size() != 1) return;
  const char c = key[0];
  if (c == kBackspace || c == kRubout) {
    // The cursor steps back first: with "abc" and the cursor at 2, the b goes and the cursor ends
    // at 1.
    if (entry.cursor > 0) entry.text.erase(--entry.cursor, 1);
  } else if (c == kEscape) {
    // Escape keeps the insert mode.
    entry = Entry{"", 0, entry.inserting};
  } else if (static_cast<unsigned char>(c) >= ' ') {
    // The cast lets bytes from 128 up count as characters; as negative chars they would fall below
    // the space and be dropped.
    typeCharacter(console, entry, c);
  }
}

// One entry up to Enter; the cursor ends after it and a line end follows.
std::string typeLine(Console& console, const std::function<std::string()>& nextKey) {
  EntryView view = startView(console);
  Entry entry;
  for (std::string key = nextKey(); !isEnter(key); key = nextKey()) {
    editWithKey(console, entry, key);
    showEntry(console, view, entry);
  }
  // The cursor may stand inside the text when Enter comes, so the whole entry is written again to
  // put the line end after its last character.
  console.moveCursor(view.startRow, view.startColumn);
  console.writeLine(entry.text);
  return entry.text;
}

}  // namespace

std::string readLine(Console& console, const std::function<std::string()>& nextKey) {
  for (;;) {
    // An empty entry is accepted too: the optional then holds an empty string, which still tests
    // as true.
    if (auto accepted = acceptedEntry(typeLine(console, nextKey))) return *accepted;
    console.writeLine("");
    console.writeLine("Redo from start");
  }
}

std::optional<std::string> acceptedEntry(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string{};
  // A character other than space or tab exists here, so the last position is valid and not before
  // the first. In "  abc " first is 2 and the last is 4, which gives 3 characters.
  typed = typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
  if (typed.front() != '"') {
    if (typed.find(',') != std::string_view::npos) return std::nullopt;
    return std::string(typed);
  }
  // Commas count as text once the entry opens with a quote: "a,b" in quotes gives a,b. A quote
  // further inside an unquoted entry is an ordinary character.
  const std::size_t closing = typed.find('"', 1);
  if (closing == std::string_view::npos) return std::string(typed.substr(1));
  if (typed.find_first_not_of(' ', closing + 1) != std::string_view::npos) return std::nullopt;
  return std::string(typed.substr(1, closing - 1));
}

}  // namespace rs422
