// SPDX-License-Identifier: MIT
#include "platform/line_entry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.hpp"

namespace rs422 {
namespace {

// A key is one string, whether it is a character or an extended key built by scanKey, so a case is
// a list of strings.
const std::string kEnter = "\r";
const std::string kBackspace = "\x08";
const std::string kEscape = "\x1b";
const std::string kLeft = scanKey(scan::kLeft);
const std::string kRight = scanKey(scan::kRight);
const std::string kHome = scanKey(scan::kHome);
const std::string kEnd = scanKey(scan::kEnd);
const std::string kInsert = scanKey(scan::kInsert);
const std::string kDelete = scanKey(scan::kDelete);

// Splits plain text into one key per character, so cases read as typed.
std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

// Appends one key, and the overload below appends a list, so a case such as typed("abc") + kHome +
// "X" reads from left to right in the order of typing.
std::vector<std::string> operator+(std::vector<std::string> keys, const std::string& key) {
  keys.push_back(key);
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> keys,
                                   const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Hands out the keys in turn; `beforeKey` sees the console before each key is taken.
class KeyFeed {
 public:
  explicit KeyFeed(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  // Does nothing unless a test sets it, so next() can call it without a check.
  std::function<void(std::size_t)> beforeKey = [](std::size_t) {};

  std::string next() {
    // Ends the test with an error if the entry reads on after its last key, where it would
    // otherwise index past the list.
    if (index_ == keys_.size()) throw std::runtime_error("the entry asked for more keys");
    // Called before the index moves on, so it gets the number of the key about to be taken and
    // sees the console as the earlier keys left it.
    beforeKey(index_);
    return keys_[index_++];
  }
  bool allTaken() const { return index_ == keys_.size(); }

 private:
  std::vector<std::string> keys_;
  std::size_t index_ = 0;
};

std::string enter(Console& console, KeyFeed& feed) {
  return readLine(console, [&] { return feed.next(); });
}

// For cases that need no look between keys. It also checks that the entry did not end before the
// last key was taken.
std::string enter(Console& console, const std::vector<std::string>& keys) {
  KeyFeed feed(keys);
  std::string result = enter(console, feed);
  EXPECT_TRUE(feed.allTaken()) << "keys left over after Enter";
  return result;
}

TEST(LineEntryTest, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    const char* result;
  };
  // Overwriting is the mode at the start, and Insert switches it. In "overwrite past the end
  // appends", Left puts the cursor on the "b" of "ab", X replaces it and Y, now at the end, is
  // added: "aXY". The later cases show what happens to the finished line: outer spaces and
  // enclosing quotes go, while spaces inside the quotes stay.
  const Case cases[] = {
      {"typed", typed("abc") + kEnter, "abc"},
      {"line feed ends it too", typed("abc") + "\n", "abc"},
      {"overwrite at the start", typed("abc") + kHome + "X" + kEnter, "Xbc"},
      {"insert mode", typed("abc") + kHome + kInsert + "X" + kEnter, "Xabc"},
      {"insert toggles back", typed("abc") + kHome + kInsert + kInsert + "X" + kEnter, "Xbc"},
      {"insert in the middle", typed("ac") + kLeft + kInsert + "b" + kEnter, "abc"},
      {"overwrite past the end appends", typed("ab") + kLeft + typed("XY") + kEnter, "aXY"},
      {"backspace", typed("abc") + kBackspace + kEnter, "ab"},
      {"rubout is backspace", typed("abc") + "\x7f" + kEnter, "ab"},
      {"backspace in the middle", typed("abc") + kLeft + kBackspace + kEnter, "ac"},
      {"backspace at the start", typed("abc") + kHome + kBackspace + kEnter, "abc"},
      {"delete at the end", typed("abc") + kDelete + kEnter, "abc"},
      {"delete at the cursor", typed("abc") + kHome + kDelete + kEnter, "bc"},
      {"left stops at the start", typed("ab") + kLeft + kLeft + kLeft + "X" + kEnter, "Xb"},
      {"right stops at the end", typed("ab") + kHome + kRight + kRight + kRight + "c" + kEnter,
       "abc"},
      {"end", typed("abc") + kHome + kEnd + "d" + kEnter, "abcd"},
      {"escape erases the entry", typed("abc") + kEscape + "d" + kEnter, "d"},
      {"other keys are ignored",
       typed("a") + scanKey(scan::kF1) + scanKey(scan::kUp) + scanKey(scan::kPageDown) + "\t" +
           "\x01" + "" + "b" + kEnter,
       "ab"},
      {"leading and trailing spaces dropped", typed("   a b   ") + kEnter, "a b"},
      {"spaces only", typed("    ") + kEnter, ""},
      {"nothing", std::vector<std::string>{kEnter}, ""},
      {"quoted comma", typed("\"a,b\"") + kEnter, "a,b"},
      {"quoted keeps inner spaces", typed("  \" a \"  ") + kEnter, " a "},
      {"no closing quote", typed("\"a, b") + kEnter, "a, b"},
      {"empty quotes", typed("\"\"") + kEnter, ""},
      {"quote inside", typed("a\"b") + kEnter, "a\"b"},
  };
  for (const auto& c : cases) {
    Console console;
    console.moveCursor(9, 31);
    EXPECT_EQ(enter(console, c.keys), c.result) << c.name;
  }
}

TEST(LineEntryTest, TypedCharactersShowAtTheCursorInTheColoursInEffect) {
  Console console;
  console.setColour(2, 0);
  console.moveCursor(9, 31);
  KeyFeed feed(typed("01") + kLeft + kEnter);
  std::vector<int> columns;
  feed.beforeKey = [&](std::size_t) { columns.push_back(console.cursorColumn()); };
  EXPECT_EQ(enter(console, feed), "01");
  // The columns before each of the four keys: 31 for "0", 32 for "1", 33 for Left, and 32 for
  // Enter after Left moved back.
  EXPECT_EQ(columns, (std::vector<int>{31, 32, 33, 32}));
  EXPECT_EQ(console.cell(9, 31), (Cell{'0', 2, 0, false}));
  EXPECT_EQ(console.cell(9, 32), (Cell{'1', 2, 0, false}));
  EXPECT_EQ(console.cursorRow(), 10) << "Enter makes a line end";
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(LineEntryTest, WhatShrankIsBlankedAndNothingBeyondIsTouched) {
  Console console;
  console.moveCursor(9, 1);
  // Fills the row with dots, so a cell written outside the entry would show.
  console.writeText(std::string(80, '.'));
  console.setColour(2, 0);
  console.moveCursor(9, 31);
  const std::string result = enter(console, typed("abcd") + kHome + kDelete + kDelete + kEnter);
  EXPECT_EQ(result, "cd");
  // The entry covered columns 31 to 34. After two deletions "cd" stands in 31 and 32, the two
  // freed cells are blank, and the dots in 30 and 35 remain.
  EXPECT_EQ(console.textAt(9, 30, 6), ".cd  .");
  // The blanked cells take the colours in effect, not those of the dots that were there before.
  EXPECT_EQ(console.cell(9, 33), (Cell{' ', 2, 0, false}));
}

TEST(LineEntryTest, AnEntryPastColumnEightyContinuesOnTheNextRow) {
  Console console;
  console.moveCursor(9, 75);
  KeyFeed feed(typed("abcdefghij") + kHome + kEnter);
  // The ten characters are keys 0 to 9, so key 10 is Home. The row read just before it is where
  // typing ended.
  std::size_t homeKey = 10;
  int rowAtEnd = 0;
  feed.beforeKey = [&](std::size_t index) {
    if (index == homeKey) rowAtEnd = console.cursorRow();
  };
  EXPECT_EQ(enter(console, feed), "abcdefghij");
  EXPECT_EQ(rowAtEnd, 10);
  // Six characters fit in columns 75 to 80 and the other four go to the next row.
  EXPECT_EQ(console.textAt(9, 75, 6), "abcdef");
  EXPECT_EQ(console.textAt(10, 1, 5), "ghij ");
  // Home had put the cursor back on row 9, so a line end made from the cursor itself would have
  // led to row 10.
  EXPECT_EQ(console.cursorRow(), 11) << "the line end follows the end of the entry";
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(LineEntryTest, AnEntryThatScrollsKeepsEditingInPlace) {
  Console console;
  // A wrap from row 24 scrolls the screen, which moves the start of the entry up to row 23. Home
  // and the redrawing must follow it there.
  console.moveCursor(24, 75);
  KeyFeed feed(typed("abcdefghij") + kBackspace + kHome + "X" + kEnter);
  std::uint64_t scrollsBeforeEnter = 0;
  feed.beforeKey = [&](std::size_t index) {
    // Ten characters, Backspace, Home and X are keys 0 to 12, so key 13 is Enter.
    if (index == 13) scrollsBeforeEnter = console.scrollCount();
  };
  EXPECT_EQ(enter(console, feed), "Xbcdefghi");
  EXPECT_EQ(scrollsBeforeEnter, 1u) << "the edits after the wrap rewrite the moved entry";
  EXPECT_EQ(console.textAt(22, 75, 6), "Xbcdef") << "the line end of Enter scrolled once more";
  EXPECT_EQ(console.textAt(23, 1, 4), "ghi ");
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST(LineEntryTest, APendingWrapStartsTheEntryOnTheNextRow) {
  Console console;
  console.moveCursor(9, 75);
  // Six dots from column 75 reach column 80 and leave the wrap pending. The entry must begin at
  // row 10, column 1, and not overwrite the last dot.
  console.writeText("......");
  EXPECT_EQ(enter(console, typed("x") + kEnter), "x");
  EXPECT_EQ(console.textAt(9, 75, 6), "......");
  EXPECT_EQ(console.textAt(10, 1, 2), "x ");
}

TEST(LineEntryTest, AtMost255CharactersAndTheBellRefusesMore) {
  const std::string full(kMaxEntryLength, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string result;
    int bells;
  };
  // A refused character rings once, so "yz" on a full entry rings twice. Overwriting does not
  // lengthen the entry and is accepted without a bell. After a Backspace there is room for one
  // more, which gives 254 times "x" and then "y".
  const Case cases[] = {
      {"one too many", typed(full + "yz") + kEnter, full, 2},
      {"insert when full", typed(full) + kHome + kInsert + "y" + kEnter, full, 1},
      {"overwrite when full", typed(full) + kHome + "y" + kEnter, "y" + full.substr(1), 0},
      {"room after a backspace", typed(full) + kBackspace + "y" + kEnter, full.substr(1) + "y", 0},
  };
  for (const auto& c : cases) {
    Console console;
    console.moveCursor(5, 1);
    EXPECT_EQ(enter(console, c.keys), c.result) << c.name;
    EXPECT_EQ(console.bellCount(), c.bells) << c.name;
  }
}

TEST(LineEntryTest, InvalidEntriesRedoFromStart) {
  struct Case {
    const char* name;
    std::string invalid;
    std::string valid;
    const char* result;
  };
  const Case cases[] = {
      {"comma", "a,b", "ab", "ab"},
      {"text after the closing quote", "\"a\"b", "\"a,b\"", "a,b"},
      {"comma after the closing quote", "\"a\",b", "\"a\"   ", "a"},
  };
  for (const auto& c : cases) {
    Console console;
    console.moveCursor(9, 31);
    // Both entries go to a single readLine call, which rejects the first and returns the second.
    EXPECT_EQ(enter(console, typed(c.invalid) + kEnter + typed(c.valid) + kEnter), c.result)
        << c.name;
    EXPECT_EQ(console.textAt(9, 31, static_cast<int>(c.invalid.size())), c.invalid) << c.name;
    // The rejected entry stays on row 9. Row 10 is blank, the message is on row 11, the new entry
    // on row 12, and its Enter leaves the cursor on row 13.
    EXPECT_EQ(console.textAt(10, 1, 16), std::string(16, ' ')) << c.name;
    EXPECT_EQ(console.textAt(11, 1, 16), "Redo from start ") << c.name;
    EXPECT_EQ(console.textAt(12, 1, static_cast<int>(c.valid.size())), c.valid) << c.name;
    EXPECT_EQ(console.cursorRow(), 13) << c.name;
  }
}

TEST(LineEntryTest, AcceptedEntryDecidesValidity) {
  struct Case {
    const char* typed;
    bool valid;
    const char* text;
  };
  // Tests the rule for a finished line without console or keys. A leading tab is dropped like a
  // space, but a trailing tab is kept: "a" and a tab come back unchanged.
  const Case cases[] = {
      {"\t 12 ", true, "12"},   {" a,b", false, ""},   {"\"a\"b", false, ""},
      {"\"a,b\"", true, "a,b"}, {"\"a\" ", true, "a"}, {"a\t", true, "a\t"},
  };
  for (const auto& c : cases) {
    const auto accepted = acceptedEntry(c.typed);
    // Stops the test on a mismatch, because reading the text of an empty optional below would be
    // undefined.
    ASSERT_EQ(accepted.has_value(), c.valid) << c.typed;
    if (c.valid) {
      EXPECT_EQ(*accepted, c.text) << c.typed;
    }
  }
}

}  // namespace
}  // namespace rs422
