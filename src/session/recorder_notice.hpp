// SPDX-License-Identifier: MIT
// The one notice of an exchange log that could not be written: row 25 from column 3, in
// yellow on blue, with the colours and the cursor put back so that the work goes on as if
// nothing had been written.
#pragma once

#include "session/context.hpp"

namespace rs422 {

void showRecorderNotice(Context& ctx);

}  // namespace rs422
