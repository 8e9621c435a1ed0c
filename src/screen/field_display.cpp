// SPDX-License-Identifier: MIT
#include "screen/field_display.hpp"

#include <string>

namespace rs422 {

// The width must not be negative, as the cast would turn it into a huge length. The cursor is left
// behind the blanks, so the caller has to place it again.
void writeBlank(Console& console, int row, int column, int width) {
  console.moveCursor(row, column);
  console.writeText(std::string(static_cast<std::size_t>(width), ' '));
}

// Draws the label on its row and the value on the row below.
void showField(Context& ctx, const FieldPlace& place, std::initializer_list<LabelPiece> label,
               std::string_view value, ValueEnd end) {
  const SessionState& s = ctx.session;
  Console& console = ctx.console;
  console.moveCursor(place.labelRow, place.column);
  for (const LabelPiece& piece : label) {
    console.setColour(piece.hot ? s.hotColour : s.normalColour, s.backColour);
    if (piece.lineEnd) {
      console.writeLine(piece.text);
    } else {
      console.writeText(piece.text);
    }
  }
  console.setColour(s.normalColour, s.backColour);
  // Blanked before the value is written, so a shorter value leaves no tail of a longer one.
  writeBlank(console, place.labelRow + 1, place.column, place.blankWidth);
  console.moveCursor(place.labelRow + 1, place.valueColumn);
  console.setColour(s.normalColour, s.backColour);
  if (end == ValueEnd::line) {
    console.writeLine(value);
  } else {
    console.writeText(value);
  }
  // Both endings leave the console in this same colour, whatever the session's colours are.
  console.setColour(7, 1);
}

}  // namespace rs422
