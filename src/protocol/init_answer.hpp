// SPDX-License-Identifier: MIT
// The controller's answer to the initialization message for its address: ":" and the address
// in protocol 1, the address and ACK in protocol 2, and with the block check on the block
// check of those bytes after them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rs422 {

std::string initAnswer(std::int16_t protocolNumber, std::string_view address, bool blockCheck);

}  // namespace rs422
