// SPDX-License-Identifier: MIT
// The files that the command line names, kept apart from each other and from the serial
// devices: one file is never two of the log, the CSV file, the JUnit report and the HTML
// report, and no log, report or config file is a device that a port opens. The same file is known
// by its device and inode (on Windows its volume serial and file ID), through any symlink or other
// spelling.
//
//   fileUseRefusal - the line that refuses the command line, or empty
#pragma once

#include <array>
#include <string>

#include "app/command_line.hpp"

namespace rs422 {

std::string fileUseRefusal(const CommandLine& commandLine,
                           const std::array<std::string, 4>& devices);

}  // namespace rs422
