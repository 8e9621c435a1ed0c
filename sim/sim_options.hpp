// SPDX-License-Identifier: MIT
// The simulator's command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fault_schedule.hpp"

namespace rs422 {

struct SimOptions {
  std::string address = "01";
  std::vector<std::pair<std::string, std::string>> values;  // --value MN=TEXT, in order
  std::string linkPath;    // --link: a symbolic link to the pseudo-terminal
  std::string devicePath;  // --device: a real serial port in place of a pseudo-terminal
  std::string logPath;     // --log: the log goes there in place of standard output
  int baud = 9600;
  char parity = 'N';
  int dataBits = 8;
  bool wireTime = true;
  bool strictLink = false;         // --strict-link: answers only at its own rate
  int protocol = 0;                // --protocol: 1 or 2 alone; 0 both
  std::optional<bool> blockCheck;  // --block-check on|off; empty: with or without
  FaultSettings faults;
  std::string errorCode;  // --error
  int floodBytes = 0;
  int floodEveryMs = 0;  // 0: a flood follows every answer to an initialization
  long exitWithPid = 0;  // 0: none
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  SimOptions options;
  std::string error;  // empty when the command line is good
};

// The arguments after the program name, read with CLI11. A refused value is shown in the
// error, cut as a UTF-8 locale (`utf8Locale`) or another one shows it.
ParsedOptions parseOptions(const std::vector<std::string>& arguments, bool utf8Locale = false);

std::string helpText();
// "rs422sim 1.0.0"
std::string versionText();

}  // namespace rs422
