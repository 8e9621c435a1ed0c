// SPDX-License-Identifier: MIT
// Windows system errors in the vocabulary of the platform failures.
//
//   systemWords        - the system's message for an error code, as code page 437 bytes
//                        without the line end and full stop that end it
//   openFailureFor     - the failure of a port that CreateFile could not open
//   settingsFailureFor - the failure of settings that the device did not take
//   systemFailure      - a PlatformFailure that names the device and says the system's words
#pragma once

#include <windows.h>

#include <string>

#include "platform/failure.hpp"

namespace rs422 {

std::string systemWords(DWORD error);
Failure openFailureFor(DWORD error);
Failure settingsFailureFor(DWORD error);
PlatformFailure systemFailure(Failure failure, const std::string& device, DWORD error);

}  // namespace rs422
