// SPDX-License-Identifier: MIT
#include "protocol/init_answer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rs422 {
namespace {

TEST(InitAnswer, TheAddressInTheProtocolsFramingWithTheBlockCheckWhereItIsOn) {
  // Protocol 1 puts a colon before the address and protocol 2 puts 0x06 after it. The block check
  // is one further byte at the end, the sum of the bytes before it, less 128 where the sum reaches
  // that far.
  const struct {
    std::int16_t protocol;
    const char* address;
    bool blockCheck;
    std::string answer;
  } cases[] = {
      // 58 + 52 + 50 = 160, less 128: a space
      {1, "01", false, ":01"},
      {1, "42", false, ":42"},
      {1, "42", true, ":42 "},
      // 52 + 50 + 6 = 108, and 57 + 57 + 6 = 120
      {2, "42", false, "42\x06"},
      {2, "42", true, "42\x06\x6C"},
      {2, "99", true, "99\x06\x78"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(initAnswer(c.protocol, c.address, c.blockCheck), c.answer)
        << c.protocol << " " << c.address << " " << c.blockCheck;
  }
}

}  // namespace
}  // namespace rs422
