// SPDX-License-Identifier: MIT
#include <string>
#include <utility>

#include "platform/line_entry.hpp"
#include "screen/field_display.hpp"
#include "screen/form.hpp"
#include "screen/setting_editors.hpp"
#include "session/entry_checks.hpp"
#include "session/key_wait.hpp"
#include "session/session_messages.hpp"

namespace rs422 {

namespace {

// Reads the typed settings of the form. Each editor loops: it blanks the entry area, reads a line
// through this function, has it checked, and leaves only when the entry is accepted. The text goes
// into the session on the way, so a refused entry changes the setting too until a later one
// replaces it.
Text readEntry(Context& ctx) {
  return readLine(ctx.console, [&] { return waitForKey(ctx); });
}

}  // namespace

void editAddress(Context& ctx) {
  Text& address = ctx.session.addressText;
  for (;;) {
    ctx.console.setColour(2, 0);
    ctx.console.moveCursor(9, 24);
    ctx.console.writeLine(std::string(15, ' '));
    ctx.console.moveCursor(9, 31);
    CheckedEntry entry = checkAddress(readEntry(ctx));
    ctx.console.setColour(7, 1);
    if (entry.verdict == EntryVerdict::tooLong) {
      // The overlong text is dropped for blanks before the redraw, which therefore shows an empty
      // address and builds the messages from it.
      address = "   ";
      drawScreen(ctx);
      continue;
    }
    address = std::move(entry.text);
    // Asks again without a redraw; the next pass blanks the entry area itself.
    if (entry.verdict == EntryVerdict::outOfRange) continue;
    showAddressField(ctx);
    return;
  }
}

void editDataValue(Context& ctx) {
  Text& value = ctx.session.dataValueText;
  for (;;) {
    ctx.console.setColour(2, 0);
    writeBlank(ctx.console, 9, 62, 15);
    ctx.console.moveCursor(9, 69);
    CheckedEntry entry = checkDataValue(readEntry(ctx));
    ctx.console.setColour(7, 1);
    if (entry.verdict == EntryVerdict::tooLong) {
      value = "   ";
      drawScreen(ctx);
      continue;
    }
    value = std::move(entry.text);
    if (entry.verdict == EntryVerdict::outOfRange) continue;
    showDataValueField(ctx);
    return;
  }
}

void editExpectedData(Context& ctx) {
  SessionState& s = ctx.session;
  // There is no out-of-range case, because checkExpectedData refuses for length only.
  for (;;) {
    ctx.console.setColour(s.normalColour, s.backColour);
    writeBlank(ctx.console, 12, 24, 15);
    ctx.console.moveCursor(12, 29);
    CheckedEntry entry = checkExpectedData(readEntry(ctx));
    ctx.console.setColour(7, 1);
    if (entry.verdict == EntryVerdict::tooLong) {
      s.expectedData = std::string(9, ' ');
      drawScreen(ctx);
      continue;
    }
    s.expectedData = std::move(entry.text);
    // The expected reply is made from this text, so it is rebuilt as soon as the text changes.
    buildExpectedReply(s);
    return;
  }
}

}  // namespace rs422
