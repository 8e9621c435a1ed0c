// SPDX-License-Identifier: MIT
// rs422report: exchange logs in, one HTML report out.
//
//   runReportTool - the arguments after the program's name; the report goes to -o FILE,
//                   written whole under a temporary name and then renamed, so that a
//                   report that fails leaves no part of itself. Returns the exit status:
//                   0 written, 1 a log refused or the report not written, 2 a command line
//                   refused.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rs422 {

int runReportTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace rs422
