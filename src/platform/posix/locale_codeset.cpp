// SPDX-License-Identifier: MIT
#include "platform/posix/locale_codeset.hpp"

#include <langinfo.h>

#include <cstring>

namespace rs422 {

bool localeIsUtf8() {
  // Until the program calls setlocale, the C locale holds and its codeset is reported.
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace rs422
