// SPDX-License-Identifier: MIT
#include "platform/windows/standard_streams.hpp"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/windows/system_errors.hpp"
#include "platform/windows/wide_text.hpp"

namespace rs422 {
namespace {

// Writes text to the standard streams, whatever stands behind them. openClosedStandardHandles
// first gives closed streams NUL; writeStandard then chooses anew at each call between the console
// in UTF-16, the bare handle, and the C stream. A failure comes back as words, and nullopt means
// that the whole text went.
constexpr std::size_t kLongestConsoleWrite = 8192;  // characters

// GetConsoleMode succeeds only on a console's handle, which tells it from a file, a pipe or NUL.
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

// A C stream of a program started without its handle has no file (-2), and not every C
// library reopens such a stream (Wine's refuses): the handle is then NUL on its own, and
// writeStandard writes to the handle.
void openOnNul(DWORD standardStream, std::FILE* stream, const char* mode) {
  // The descriptor is tested first, because _get_osfhandle must not be given a negative one.
  const bool cOpen = _fileno(stream) >= 0 && _get_osfhandle(_fileno(stream)) != -1 &&
                     handleIsOpen(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  if (handleIsOpen(GetStdHandle(standardStream)) && cOpen) return;
  // When only the system's handle is closed, the C stream is left as it is and its handle is set
  // below.
  if (!cOpen && std::freopen("NUL", mode, stream) == nullptr) {
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(standardStream, nul);
    return;
  }
  SetStdHandle(standardStream, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// Bytes to a handle, whole; the reason when they could not go.
std::optional<std::string> writeHandle(HANDLE handle, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // WriteFile counts in a DWORD and may take less than it is offered, so the loop moves on by
    // what was written.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, MAXDWORD));
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + at, chunk, &written, nullptr) || written == 0) {
      return systemWords(GetLastError());
    }
    at += written;
  }
  return std::nullopt;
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
      // 20000 characters go as 8192, 8192 and 3616 when the console takes each chunk whole.
      const auto chunk = static_cast<DWORD>(std::min(shown.size() - at, kLongestConsoleWrite));
      DWORD written = 0;
      if (!WriteConsoleW(console, shown.data() + at, chunk, &written, nullptr) || written == 0) {
        return std::string("the console took no more");
      }
      at += written;
    }
    return std::nullopt;
  }
  if (_fileno(stream) < 0) return writeHandle(GetStdHandle(standardStream), text);
  // Cleared so that a code left by an earlier call is not reported as this write's reason.
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  if (written) return std::nullopt;
  // Kept before clearerr, which could change it; clearerr then lets later writes start without the
  // old error mark.
  const int error = errno;
  std::clearerr(stream);
  return std::string(error != 0 ? std::strerror(error) : "write failed");
}

bool blockGlyphsShown() {
  // Redirected output counts too, provided that the console's output code page is UTF-8.
  return isConsole(STD_OUTPUT_HANDLE) || GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace rs422
