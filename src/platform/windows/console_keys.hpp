// SPDX-License-Identifier: MIT
// The keys of a console key event, as pollKey returns them.
//
//   keyTextsOf  - one text per repeat of the event: its character as a code page 437 byte,
//                 or for a function or cursor key a zero byte and the PC scan code, which the
//                 event carries as it is; nothing for a release, an Alt combination, a lone
//                 modifier or a character the code page lacks
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace rs422 {

std::vector<std::string> keyTextsOf(const KEY_EVENT_RECORD& key);

}  // namespace rs422
