// SPDX-License-Identifier: MIT
// The simulator's framer on any received bytes, in pieces of any size: every byte ends up in
// a message, among the skipped bytes or held for the next message, except the one line feed
// after each carriage return; and the pieces frame the same messages as the whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "message_framer.hpp"

namespace {

struct Framed {
  std::vector<std::string> messages;
  std::size_t accountedBytes = 0;
};

void collect(const std::vector<rs422::FramerEvent>& events, Framed& framed) {
  for (const rs422::FramerEvent& event : events) {
    framed.accountedBytes += event.skipped.size();
    if (!event.message) continue;
    FUZZ_CHECK(event.message->protocol == 1 || event.message->protocol == 2);
    framed.accountedBytes += event.message->bytes.size();
    framed.messages.push_back(event.message->bytes);
  }
}

std::size_t lineFeedsAfterReturns(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i - 1] == '\r' && bytes[i] == '\n') ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> pieces;
  std::string all;
  while (input.remaining_bytes() > 0) {
    pieces.push_back(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 64)));
    all += pieces.back();
  }
  rs422::MessageFramer inPieces;
  Framed framed;
  for (const std::string& piece : pieces) collect(inPieces.feed(piece), framed);
  FUZZ_CHECK(framed.accountedBytes + inPieces.pending().size() + lineFeedsAfterReturns(all) ==
             all.size());

  rs422::MessageFramer whole;
  Framed once;
  collect(whole.feed(all), once);
  FUZZ_CHECK(once.messages == framed.messages);
  FUZZ_CHECK(whole.pending() == inPieces.pending());
  return 0;
}
