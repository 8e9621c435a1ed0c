// SPDX-License-Identifier: MIT
// An exchange as the exchange log records it, built from its outcome.
//
//   exchangeEvent    - an exchange that went out: what was sent, the reply, the verdict and,
//                      where the form shows one, the response time as shown
//   offLineExchange  - an exchange of the form that found the link off-line: nothing went out
#pragma once

#include <cstdint>

#include "link/exchange.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

ExchangeEvent exchangeEvent(TestKind test, std::int64_t attempt, const Text& sent,
                            const ExchangeOutcome& outcome);
ExchangeEvent offLineExchange(TestKind test, std::int64_t attempt);

}  // namespace rs422
