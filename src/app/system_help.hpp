// SPDX-License-Identifier: MIT
// The paragraphs of --help that differ between systems: what COM1 to COM4 open when nothing
// names their devices, what ends a batch run early, and the exit statuses; and how the
// system writes an environment variable ($NAME, %NAME%).
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

// Holds the help paragraphs that depend on the system, as two constant sets, kPosixHelp and
// kWindowsHelp. ProgramSystem carries one of them and starts with the POSIX set unless its maker
// puts in the other. The views point at string literals, which live as long as the program, so
// copying a set copies no text and leaves nothing dangling; views of a temporary string would not
// have that. The exit statuses are spelled out in the text, so a change to the constants in
// batch_job.hpp needs a change here too.
struct SystemHelp {
  std::string_view devices;
  std::string_view batchRun;
  std::string_view exitStatus;
  std::string_view variableOpen;   // before the name of an environment variable
  std::string_view variableClose;  // after it

  // Puts the bare name between the system's marks: RS422_COM1 becomes $RS422_COM1 with kPosixHelp
  // and %RS422_COM1% with kWindowsHelp.
  std::string variable(std::string_view name) const {
    return std::string(variableOpen) + std::string(name) + std::string(variableClose);
  }
};

// The values fill the members by position. All five have the same type, so two swapped paragraphs
// would still compile.
inline constexpr SystemHelp kPosixHelp{
    R"(With no arguments the form starts from its fixed start values. COM1 to COM4
open $RS422_COM1 to $RS422_COM4, or /dev/ttyS0 to /dev/ttyS3 where these are
not set; a device on the command line wins over the config file, and the file
over the environment.)",
    R"(--batch takes the same settings and devices; --mode is the form's alone. It
shows a progress line on standard error when that is a terminal; the first
SIGINT, SIGTERM or SIGHUP ends the run after the exchange in flight, a second
ends it at once. --scan takes them too, and ends after the probe in flight.)",
    R"(Exit status: 0 after X, --help, --version or --list; 1 when there is no
terminal; 2 for a command line that is refused; 128 + n after signal n.
With --batch: 0 when the pass rate reached --min-pass-rate, 1 below it, 2 for
a refused command line, 3 when the port could not be opened or failed or the
controller did not answer the initialization message, 128 + n after signal n.
With --scan: 0 when an address answered, 1 when none did, 2, 3 and 128 + n as
with --batch.)",
    "$", ""};

// Raw literals keep the backslashes of \\.\COM12 and the line breaks as they stand here. The
// statuses follow the 128 + n rule: 130, 149 and 143 are 128 plus 2, 21 and 15.
inline constexpr SystemHelp kWindowsHelp{
    R"(With no arguments the form starts from its fixed start values. COM1 to COM4
open the ports that %RS422_COM1% to %RS422_COM4% name, or the ports COM1 to
COM4 where these are not set; a device on the command line wins over the
config file, and the file over the environment. A port name such as COM12
opens \\.\COM12; a name that begins with \\ is opened as it stands.)",
    R"(--batch takes the same settings and devices; --mode is the form's alone. It
shows a progress line on standard error when that is a console; the first
Ctrl+C, Ctrl+Break or closing of the window ends the run after the exchange
in flight, a second Ctrl+C or Ctrl+Break ends it at once. --scan takes them
too, and ends after the probe in flight.)",
    R"(Exit status: 0 after X, --help, --version or --list; 1 when there is no
console; 2 for a command line that is refused; 130 after Ctrl+C, 149 after
Ctrl+Break, 143 when the window is closed. With --batch: 0 when the pass rate
reached --min-pass-rate, 1 below it, 2 for a refused command line, 3 when the
port could not be opened or failed or the controller did not answer the
initialization message, 130, 149 or 143 as above. With --scan: 0 when an
address answered, 1 when none did, 2, 3, 130, 149 and 143 as with --batch.)",
    "%", "%"};

}  // namespace rs422
