#include <string>
#include <utility>

#include "platform/line_entry.hpp"
#include "protocol/message_framing.hpp"
#include "screen/field_display.hpp"
#include "screen/form.hpp"
#include "screen/number_from_text.hpp"
#include "screen/setting_editors.hpp"
#include "session/key_wait.hpp"

namespace rs422 {

namespace {

Text readEntry(Context& ctx) {
  return readLine(ctx.console, [&] { return waitForKey(ctx); });
}

void removeLeadingSpaces(Text& text) {
  text.erase(0, text.find_first_not_of(' '));
}

}  // namespace

void editAddress(Context& ctx) {
  Text& address = ctx.session.addressText;
  for (;;) {
    ctx.console.setColour(2, 0);
    ctx.console.moveCursor(9, 24);
    ctx.console.writeLine(std::string(15, ' '));
    ctx.console.moveCursor(9, 31);
    address = readEntry(ctx);
    ctx.console.setColour(7, 1);
    const float number = numberFromText(address);
    removeLeadingSpaces(address);
    if (address.size() > 2) {
      address = "   ";
      drawScreen(ctx);
      continue;
    }
    if (!(number >= 1.0F && number <= 99.0F)) continue;
    if (address.size() == 1) address = "0" + address;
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
    value = readEntry(ctx);
    ctx.console.setColour(7, 1);
    float number = numberFromText(value);
    if (value == "0") number += 1.0F;
    removeLeadingSpaces(value);
    if (value.size() > 5) {
      value = "   ";
      drawScreen(ctx);
      continue;
    }
    if (!(number <= 99999.0F) || number == 0.0F) continue;
    showDataValueField(ctx);
    return;
  }
}

void editExpectedData(Context& ctx) {
  SessionState& s = ctx.session;
  for (;;) {
    ctx.console.setColour(s.normalColour, s.backColour);
    writeBlank(ctx.console, 12, 24, 15);
    ctx.console.moveCursor(12, 29);
    s.expectedData = readEntry(ctx);
    ctx.console.setColour(7, 1);
    removeLeadingSpaces(s.expectedData);
    s.expectedData = upperCased(std::move(s.expectedData));
    if (s.expectedData.size() > 8) {
      s.expectedData = std::string(9, ' ');
      drawScreen(ctx);
      continue;
    }
    buildExpectedReply(s);
    return;
  }
}

}  // namespace rs422
