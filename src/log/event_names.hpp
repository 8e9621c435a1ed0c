// SPDX-License-Identifier: MIT
// The words that the exchange log and the CSV file write for a test's kind and a verdict.
#pragma once

#include <string_view>

#include "session/event_recorder.hpp"

namespace rs422 {

std::string_view testName(TestKind test);       // "single", "repeat", "batch"
std::string_view verdictName(Verdict verdict);  // "pass", "fail", "no reply", "error"

}  // namespace rs422
