// SPDX-License-Identifier: MIT
// The standard streams made safe to write before anything else opens a file.
//
//   openClosedStandardStreams - each of descriptors 0 to 2 that is closed is opened on
//                               /dev/null, so that the first file the program opens (a log)
//                               never takes the place of standard output or error
//   ignoreBrokenPipes         - SIGPIPE ignored: a write to a pipe or FIFO whose reader has
//                               gone fails with EPIPE, which the writer reports, instead of
//                               ending the program with the terminal left raw
//   writeStandard             - writes a text whole to a C stream and flushes it; the reason
//                               when it could not
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

void openClosedStandardStreams();
void ignoreBrokenPipes();
std::optional<std::string> writeStandard(std::FILE* stream, std::string_view text);

}  // namespace rs422
