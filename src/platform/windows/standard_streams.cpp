// SPDX-License-Identifier: MIT
#include "platform/windows/standard_streams.hpp"

#include <algorithm>
#include <string>

#include "platform/windows/wide_text.hpp"

namespace rs422 {
namespace {

constexpr std::size_t kLongestConsoleWrite = 8192;  // characters

HANDLE consoleOf(DWORD standardStream) {
  const HANDLE handle = GetStdHandle(standardStream);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return handle;
}

}  // namespace

bool isConsole(DWORD standardStream) {
  return consoleOf(standardStream) != nullptr;
}

void writeStandard(DWORD standardStream, std::FILE* stream, std::string_view text) {
  if (const HANDLE console = consoleOf(standardStream)) {
    const std::wstring shown = shownTextOf(text);
    for (std::size_t at = 0; at < shown.size();) {
      const auto chunk = static_cast<DWORD>(std::min(shown.size() - at, kLongestConsoleWrite));
      DWORD written = 0;
      if (!WriteConsoleW(console, shown.data() + at, chunk, &written, nullptr) || written == 0) {
        return;  // a console that takes nothing more: the text is lost, the run goes on
      }
      at += written;
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

bool blockGlyphsShown() {
  return isConsole(STD_OUTPUT_HANDLE) || GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace rs422
