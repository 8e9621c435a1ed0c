// SPDX-License-Identifier: MIT
#include "platform/windows/standard_streams.hpp"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

bool handleIsOpen(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void openOnNul(DWORD standardStream, std::FILE* stream, const char* mode) {
  const bool cOpen = _fileno(stream) >= 0 && _get_osfhandle(_fileno(stream)) != -1 &&
                     handleIsOpen(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  if (handleIsOpen(GetStdHandle(standardStream)) && cOpen) return;
  if (!cOpen && std::freopen("NUL", mode, stream) == nullptr) return;
  SetStdHandle(standardStream, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

void openClosedStandardHandles() {
  openOnNul(STD_INPUT_HANDLE, stdin, "rb");
  openOnNul(STD_OUTPUT_HANDLE, stdout, "wb");
  openOnNul(STD_ERROR_HANDLE, stderr, "wb");
}

bool isConsole(DWORD standardStream) {
  return consoleOf(standardStream) != nullptr;
}

std::optional<std::string> writeStandard(DWORD standardStream, std::FILE* stream,
                                         std::string_view text) {
  if (const HANDLE console = consoleOf(standardStream)) {
    const std::wstring shown = shownTextOf(text);
    for (std::size_t at = 0; at < shown.size();) {
      const auto chunk = static_cast<DWORD>(std::min(shown.size() - at, kLongestConsoleWrite));
      DWORD written = 0;
      if (!WriteConsoleW(console, shown.data() + at, chunk, &written, nullptr) || written == 0) {
        return std::string("the console took no more");
      }
      at += written;
    }
    return std::nullopt;
  }
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  if (written) return std::nullopt;
  const int error = errno;
  std::clearerr(stream);
  return std::string(error != 0 ? std::strerror(error) : "write failed");
}

bool blockGlyphsShown() {
  return isConsole(STD_OUTPUT_HANDLE) || GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace rs422
