#include "session/recorder_notice.hpp"

#include <algorithm>
#include <string>

namespace rs422 {

void showRecorderNotice(Context& ctx) {
  std::string notice = ctx.recorder.takeNotice();
  if (notice.empty()) return;
  Console& console = ctx.console;
  const int row = console.cursorRow();
  const int column = console.cursorColumn();
  const int foreground = console.foreground();
  const int background = console.background();
  for (char& c : notice) {
    if (static_cast<unsigned char>(c) < 32) c = '?';  // a control code would act on the screen
  }
  notice.resize(std::min<std::size_t>(notice.size(), kColumns - 2));
  console.setColour(14, 1);
  console.moveCursor(25, 3);
  console.writeText(notice);
  console.setColour(foreground, background);
  console.moveCursor(row, column);
}

}  // namespace rs422
