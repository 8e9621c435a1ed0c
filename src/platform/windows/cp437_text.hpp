// SPDX-License-Identifier: MIT
// Text between the system's UTF-16 and the program's single bytes, which are code page 437:
// the same glyphs as the console model shows, whatever code page the console is set to.
//
//   cp437TextOf  - the bytes of a UTF-16 text (cp437ByteOf of each unit), `standIn` for a
//                  character without a byte
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string cp437TextOf(std::wstring_view text, char standIn = '?');

}  // namespace rs422
