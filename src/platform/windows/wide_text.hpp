// SPDX-License-Identifier: MIT
// Text between the system's UTF-16 and the program's byte strings.
//
//   utf8Of         - UTF-16 (the registry's and the device manager's words) as UTF-8
//   widened        - a text of the command line or the environment, in the ANSI code page
//                    in which they reach the program, as the UTF-16 of a Win32 call (a
//                    device name for CreateFile)
//   shownTextOf    - the program's output for a console: each line as UTF-8 where it is
//                    valid UTF-8 (the histogram's bars), else in the ANSI code page, in which
//                    the command line and the environment reach the program
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string utf8Of(std::wstring_view text);
std::wstring widened(std::string_view text);
std::wstring shownTextOf(std::string_view text);

}  // namespace rs422
