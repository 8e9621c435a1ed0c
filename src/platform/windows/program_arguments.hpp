// SPDX-License-Identifier: MIT
// The program's arguments and environment as UTF-8, read from the system's UTF-16: the
// narrow argv and getenv hold them in the ANSI code page, which cannot spell every name.
//
//   argumentsOf          - the words of a command line, split as CommandLineToArgvW splits
//                          it, after the program's own name
//   environmentVariable  - a variable of the environment, nullopt when it is not set
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rs422 {

std::vector<std::string> argumentsOf(const wchar_t* commandLine);
std::optional<std::string> environmentVariable(const std::string& name);

}  // namespace rs422
