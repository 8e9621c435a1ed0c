// SPDX-License-Identifier: MIT
#include "platform/failure.hpp"

namespace rs422 {

// Picks fixed words for a failure number. The views point at string literals, which live as long
// as the program, so callers may keep them.
std::string_view failureName(Failure failure) {
  switch (failure) {
    case Failure::deviceTimeout:
      return "Device timeout";
    case Failure::deviceFault:
      return "Device fault";
    case Failure::portNotOpen:
      return "Bad file number";
    case Failure::portInUse:
      return "File already open";
    case Failure::deviceIoError:
      return "Device I/O error";
    case Failure::badPortSettings:
      return "Bad file name";
    case Failure::deviceUnavailable:
      return "Device unavailable";
    case Failure::bufferOverflow:
      return "Communication buffer overflow";
    case Failure::permissionDenied:
      return "Permission denied";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a number.
  return "Unknown failure";
}

}  // namespace rs422
