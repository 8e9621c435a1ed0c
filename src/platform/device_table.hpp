// SPDX-License-Identifier: MIT
// What --list prints on every system: the serial devices in the order a person counts them,
// in columns.
//
//   deviceNameOrder   - ttyS2 before ttyS10, COM2 before COM10: names in order of their
//                       letters, then of the number they end with
//   deviceTableLines  - one line a device, its columns two spaces apart and as wide as their
//                       widest entry (the last one not padded); "-" for an entry the system
//                       did not give
#pragma once

#include <string>
#include <vector>

namespace rs422 {

bool deviceNameOrder(const std::string& a, const std::string& b);
std::string deviceTableLines(const std::vector<std::vector<std::string>>& rows);

}  // namespace rs422
