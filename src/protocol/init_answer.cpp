// SPDX-License-Identifier: MIT
#include "protocol/init_answer.hpp"

#include "protocol/block_check.hpp"

namespace rs422 {

// Builds the answer first and appends the check last, so that the check also covers the leading
// ":" or the trailing ACK.
std::string initAnswer(std::int16_t protocolNumber, std::string_view address, bool blockCheck) {
  constexpr char kAcknowledge = 6;
  std::string answer =
      protocolNumber == 1 ? ":" + std::string(address) : std::string(address) + kAcknowledge;
  if (blockCheck) answer += computeBlockCheck(answer);
  return answer;
}

}  // namespace rs422
