// SPDX-License-Identifier: MIT
// The editors: each changes one setting, with its companions, and redraws its field.
//
//   cycleBaud, toggleProtocol, toggleBlockCheck, toggleMode, toggleCommand, cycleMnemonic,
//   cycleParity, cyclePort  - step a setting through its fixed values
//   editAddress, editDataValue, editExpectedData - typed entries, made again until they pass
#pragma once

#include "session/context.hpp"

namespace rs422 {

void cycleBaud(Context& ctx);
void toggleProtocol(Context& ctx);
void toggleBlockCheck(Context& ctx);
void toggleMode(Context& ctx);
void toggleCommand(Context& ctx);
void cycleMnemonic(Context& ctx);
void cycleParity(Context& ctx);
void cyclePort(Context& ctx);

void editAddress(Context& ctx);
void editDataValue(Context& ctx);
void editExpectedData(Context& ctx);

}  // namespace rs422
