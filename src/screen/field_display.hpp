// SPDX-License-Identifier: MIT
// How every field of the form is drawn: a label of pieces, some in the hot colours, a blank
// over the value area, then the value.
#pragma once

#include <initializer_list>
#include <string_view>

#include "session/context.hpp"

namespace rs422 {

struct LabelPiece {
  std::string_view text;
  bool hot = false;
  bool lineEnd = false;  // written with writeLine
};

struct FieldPlace {
  int labelRow;
  int column;
  int blankWidth;
  int valueColumn;
};

enum class ValueEnd { text, line };

void showField(Context& ctx, const FieldPlace& place, std::initializer_list<LabelPiece> label,
               std::string_view value, ValueEnd end = ValueEnd::text);

// Writes a blank of `width` spaces at row, column in the colours in effect.
void writeBlank(Console& console, int row, int column, int width);

}  // namespace rs422
