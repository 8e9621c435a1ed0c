// SPDX-License-Identifier: MIT
// The program's standard output and error on Windows, which may each be a console, a file or
// a pipe.
//
//   openClosedStandardHandles - each of standard input, output and error that the program
//                       was started without is opened on NUL, with the C library's stream
//                       over it, so that the first file the program opens (a log) never
//                       takes its place and writing to it is no failure
//   isConsole         - the standard stream (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) is a
//                       console, not a file, a pipe or NUL
//   writeStandard     - writes a text whole: to a console as its characters (shownTextOf),
//                       so that no code page setting matters; else as bytes through the C
//                       library's `stream`, flushed, or to the handle where the stream has
//                       no file (started without it); the reason when it could not
//   blockGlyphsShown  - the summary's bars may be block characters: standard output is a
//                       console, or a file or pipe while the console's output code page is
//                       UTF-8 (65001); else they are ASCII stand-ins
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

void openClosedStandardHandles();
bool isConsole(DWORD standardStream);
std::optional<std::string> writeStandard(DWORD standardStream, std::FILE* stream,
                                         std::string_view text);
bool blockGlyphsShown();

}  // namespace rs422
