// SPDX-License-Identifier: MIT
#include "session/recorder_notice.hpp"

#include <algorithm>
#include <string>

#include "platform/shown_text.hpp"

namespace rs422 {

// Moves a pending notice from the recorder to the screen, saving cursor and colours before the
// write and restoring them after it.
void showRecorderNotice(Context& ctx) {
  // A control code would act on the screen.
  std::string notice = shownText(ctx.recorder.takeNotice());
  if (notice.empty()) return;
  Console& console = ctx.console;
  const int row = console.cursorRow();
  const int column = console.cursorColumn();
  const int foreground = console.foreground();
  const int background = console.background();
  // Writing starts at column 3, so kColumns - 2 characters end exactly in the last column.
  notice.resize(std::min<std::size_t>(notice.size(), kColumns - 2));
  console.setColour(14, 1);
  console.moveCursor(25, 3);
  console.writeText(notice);
  console.setColour(foreground, background);
  console.moveCursor(row, column);
}

}  // namespace rs422
