// SPDX-License-Identifier: MIT
#include "platform/failure.hpp"

namespace rs422 {

std::string_view failureName(Failure failure) {
  for (const auto& entry : kFailureNames) {
    if (entry.failure == failure) return entry.name;
  }
  return "Unknown failure";
}

}  // namespace rs422
