// SPDX-License-Identifier: MIT
// The path of a file in the folder of the running test program: the built programs it starts
// or reads lie beside it.
#pragma once

#include <windows.h>

#include <string>

namespace rs422::testing {

inline std::wstring besideThisProgram(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace rs422::testing
