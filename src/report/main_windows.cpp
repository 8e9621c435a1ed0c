// SPDX-License-Identifier: MIT
// rs422report on Windows: its arguments read from the command line's UTF-16 as UTF-8, and
// what it prints written to a console as characters, to a file or a pipe as UTF-8 bytes.
#include <windows.h>

#include <cstdio>
#include <ostream>

#include "platform/windows/program_arguments.hpp"
#include "platform/windows/standard_stream_buffer.hpp"
#include "report/report_tool.hpp"

int main() {
  using namespace rs422;
  StandardStreamBuffer outText(STD_OUTPUT_HANDLE, stdout);
  StandardStreamBuffer errText(STD_ERROR_HANDLE, stderr);
  std::ostream out(&outText);
  std::ostream err(&errText);
  err.setf(std::ios::unitbuf);  // each message at once, as std::cerr
  const int status = runReportTool(argumentsOf(GetCommandLineW()), out, err);
  out.flush();
  return status;
}
