// SPDX-License-Identifier: MIT
#include "platform/windows/standard_stream_buffer.hpp"

#include "platform/windows/standard_streams.hpp"

namespace rs422 {

// Gathers printed text in held_ until a flush; with no put area set, single characters arrive
// through overflow and longer text through xsputn.
StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) held_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize StandardStreamBuffer::xsputn(const char* text, std::streamsize count) {
  held_.append(text, static_cast<std::size_t>(count));
  return count;
}

int StandardStreamBuffer::sync() {
  if (held_.empty()) return 0;
  // writeStandard returns a reason only on failure, so an empty result means success.
  const bool written = !writeStandard(standardStream_, stream_, held_);
  held_.clear();
  return written ? 0 : -1;
}

}  // namespace rs422
