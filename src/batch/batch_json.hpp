// SPDX-License-Identifier: MIT
// The summary of a batch run as one JSON object, for --json: the same figures as the text,
// the response times in microseconds as the exchange log has them.
#pragma once

#include <string>

#include "batch/batch_report.hpp"

namespace rs422 {

// The object on one line, without a line end.
std::string summaryJson(const BatchReport& report);

}  // namespace rs422
