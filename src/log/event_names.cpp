// SPDX-License-Identifier: MIT
#include "log/event_names.hpp"

namespace rs422 {

// Maps verdicts and test kinds to fixed words. The last case of each switch breaks to the final
// return, so a value outside the enumeration gets that word too.
std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::pass:
      return "pass";
    case Verdict::fail:
      return "fail";
    case Verdict::error:
      return "error";
    case Verdict::noReply:
      break;
  }
  return "no reply";
}

std::string_view testName(TestKind test) {
  switch (test) {
    case TestKind::single:
      return "single";
    case TestKind::repeat:
      return "repeat";
    case TestKind::batch:
      break;
  }
  return "batch";
}

}  // namespace rs422
