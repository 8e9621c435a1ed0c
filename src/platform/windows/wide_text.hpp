// SPDX-License-Identifier: MIT
// Text between the system's UTF-16 and the program's UTF-8: every text inside the program is
// UTF-8, and it is converted only where a Win32 call takes it or hands it in.
//
//   narrowed       - UTF-16 that the system hands in (the command line, the environment, the
//                    registry's and the device manager's words) as UTF-8
//   widened        - UTF-8 as the UTF-16 of a Win32 call (a path for CreateFile or _wfopen);
//                    nullopt when the text is not UTF-8, which no name of the system spells
//   shownTextOf    - the program's output for a console: each line as UTF-8 where it is
//                    valid UTF-8, else (bytes that are not UTF-8) in the ANSI code page
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

std::string narrowed(std::wstring_view text);
std::optional<std::wstring> widened(std::string_view text);
std::wstring shownTextOf(std::string_view text);

}  // namespace rs422
