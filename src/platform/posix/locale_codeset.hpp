// SPDX-License-Identifier: MIT
// Whether the character set of the locale (LC_CTYPE as set) is UTF-8.
#pragma once

namespace rs422 {

bool localeIsUtf8();

}  // namespace rs422
