// SPDX-License-Identifier: MIT
// Members that the exchange log and the batch run's summary write alike.
//
//   bytesObject     - bytes as {"text": escaped, "hex": "5E 42 ..."}
//   settingsObject  - the settings as the form holds them
//   responseObject  - count, min, mean, median, p95, p99 and max of the response times in
//                     microseconds; null figures when there were none
//   failureObject   - a failure that ended a run: number, words, device and reason
#pragma once

#include "log/json_object.hpp"
#include "platform/failure.hpp"
#include "session/response_statistics.hpp"
#include "session/session_state.hpp"

namespace rs422 {

JsonObject bytesObject(std::string_view bytes);
JsonObject settingsObject(const SessionState& session);
JsonObject responseObject(const ResponseSummary& summary);
JsonObject failureObject(const PlatformFailure& failure);

}  // namespace rs422
