// SPDX-License-Identifier: MIT
// The program from its command line to its exit status, the same on every system: each
// system's main makes the pieces below and hands them in.
//
//   ProgramSystem  - what the program takes from the system it runs on
//   runProgram     - parses the arguments; a refused command line is one line on the error
//                    stream and status 2, before the screen is touched; --help, --version
//                    and --list print and end; otherwise the log opens (with its start and
//                    end events), the four devices are named, and the form runs on the
//                    system's terminal, or a batch run without one. An unexpected exception
//                    puts the terminal back, is reported, and gives status 1.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/system_help.hpp"
#include "batch/batch_tool.hpp"
#include "platform/clock.hpp"
#include "platform/form_terminal.hpp"
#include "platform/local_time.hpp"
#include "platform/serial_port.hpp"

namespace rs422 {

using PortDevices = std::array<std::string, 4>;  // the devices of COM1 to COM4

struct ProgramSystem {
  // COMn's device as the port opens it: `named` by the command line or the config file, else
  // the one the system's own rules give.
  std::function<std::string(int portNumber, const std::optional<std::string>& named)> portDevice;
  // --list: the serial devices of this machine, one a line; opens none.
  std::function<std::string()> deviceList;
  LocalTimeSource localTimeNow;
  // The objects of the run, made when it first needs them and kept by the caller, which
  // outlives the run: the port over the four devices (it opens one only when asked to), the
  // clock, and the terminal taken over for the form, which waits for a key or that port's
  // bytes in its system's own way (made after the port). The terminal throws a
  // std::exception with words for the user when there is none.
  std::function<SerialPort&(const PortDevices& devices)> port;
  std::function<Clock&()> clock;
  std::function<FormTerminal&()> terminal;
  // A batch run's stop requests: installed as it starts, then the signal noted (or 0);
  // `batchEnded` (may be empty) once its summary and reports are written.
  std::function<void()> installBatchSignals;
  std::function<int()> batchStopSignal;
  std::function<void()> batchEnded;
  bool errorIsTerminal = false;       // the progress line is for a terminal only
  std::function<int()> errorColumns;  // the width of that terminal, 0 when not known
  std::function<bool()> blockGlyphs;  // the histogram's bars can be block characters
  TextWriter out;
  TextSink err;
  SystemHelp help = kPosixHelp;
};

int runProgram(const std::vector<std::string>& arguments, const ProgramSystem& system);

}  // namespace rs422
