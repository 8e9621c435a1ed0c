// SPDX-License-Identifier: MIT
#include "platform/windows/program_arguments.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>

#include "platform/windows/wide_text.hpp"

namespace rs422 {

// Takes the command line and the environment from the system in UTF-16 and returns them as
// narrowed copies that the caller owns.
std::vector<std::string> argumentsOf(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(commandLine, &count);
  if (words == nullptr) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrowed(words[i]));
  // The array and its words are one block, so this single call frees both, once the words are
  // copied.
  LocalFree(words);
  return arguments;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  const std::optional<std::wstring> wideName = widened(name);
  // A name that cannot be widened counts as a variable that is not set.
  if (!wideName) return std::nullopt;
  const wchar_t* value = _wgetenv(wideName->c_str());
  if (value == nullptr) return std::nullopt;
  return narrowed(value);
}

}  // namespace rs422
