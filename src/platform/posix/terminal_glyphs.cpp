// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_glyphs.hpp"

#include <string_view>

namespace rs422 {
namespace {

// Stand-ins: the base letter of an accented one, '+', '|', '-', '=' for box lines, '#' for
// shades and blocks, '.' where nothing is close.
constexpr std::string_view kLowStandIns = " oo****.#o#....*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--..!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

}  // namespace

char asciiStandIn(std::uint8_t byte) {
  if (byte < 0x20) return kLowStandIns[byte];
  if (byte == 0x7F) return '^';
  if (byte >= 0x80) return kHighStandIns[byte - 0x80];
  return static_cast<char>(byte);
}

}  // namespace rs422
