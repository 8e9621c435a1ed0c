// SPDX-License-Identifier: MIT
// Reply interpretation of any received bytes in either protocol: an error code is two
// characters of the reply, and words come only with a code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "session/session_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  rs422::SessionState session;
  rs422::resetSession(session);
  session.protocolNumber = static_cast<std::int16_t>(1 + data[0] % 2);
  session.replyText.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  rs422::interpretReply(session);
  FUZZ_CHECK(session.replyErrorCode.size() <= 2);
  FUZZ_CHECK(session.replyErrorCode.empty() ||
             session.replyText.find(session.replyErrorCode) != std::string::npos);
  FUZZ_CHECK(session.replyErrorText.empty() || !session.replyErrorCode.empty());
  return 0;
}
