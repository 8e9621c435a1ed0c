// SPDX-License-Identifier: MIT
// The form: the whole screen and one display operation for each field.
#pragma once

#include "session/context.hpp"

namespace rs422 {

void drawScreen(Context& ctx);

void showBaudField(Context& ctx);
void showProtocolField(Context& ctx);
void showBlockCheckField(Context& ctx);
void showParityField(Context& ctx);
void showPortField(Context& ctx);
void showCommandField(Context& ctx);
void showDataValueField(Context& ctx);
void showAddressField(Context& ctx);
void showMnemonicField(Context& ctx);
void showModeField(Context& ctx);
void showExpectedDataField(Context& ctx);
void showExecuteLegend(Context& ctx);
void showExitLegend(Context& ctx);
void showOnLineStatus(Context& ctx);

}  // namespace rs422
