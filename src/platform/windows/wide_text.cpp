// SPDX-License-Identifier: MIT
#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace rs422 {
namespace {

// The text in code page `page`; nullopt when it is not valid there (with `strict`).
std::optional<std::wstring> inCodePage(std::string_view text, UINT page, bool strict) {
  // The conversion call fails on a length of 0, so an empty text is answered here and not taken
  // for an invalid one.
  if (text.empty()) return std::wstring();
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  // This first call has no output buffer and only measures. In strict mode a malformed sequence
  // gives 0, and so nullopt. The length is passed explicitly, so no terminating null is counted.
  const int size =
      MultiByteToWideChar(page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(page, flags, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

std::string narrowed(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // With flags 0, an unpaired surrogate becomes the replacement character and does not fail the
  // whole text.
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::optional<std::wstring> widened(std::string_view text) {
  return inCodePage(text, CP_UTF8, true);
}

std::wstring shownTextOf(std::string_view text) {
  std::wstring shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    // A line keeps its '\n': "a\nb" is taken as "a\n", then "b". Each piece has at least one byte,
    // so the loop ends.
    const std::size_t end = text.find('\n');
    const std::string_view line =
        text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    const std::optional<std::wstring> wide = inCodePage(line, CP_UTF8, true);
    // The fallback is chosen line by line, so one line of other bytes leaves its valid neighbours
    // as UTF-8.
    shown += wide ? *wide : inCodePage(line, CP_ACP, false).value_or(std::wstring());
  }
  return shown;
}

}  // namespace rs422
