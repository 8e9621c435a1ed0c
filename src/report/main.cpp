// SPDX-License-Identifier: MIT
// rs422report: exchange logs of rs422test as one HTML report.
#include <iostream>
#include <string>
#include <vector>

#include "report/report_tool.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return rs422::runReportTool(arguments, std::cout, std::cerr);
}
