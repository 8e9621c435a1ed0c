# Makes the private Wine prefix in which the Windows build's tests run (cmake -P, with
# WINE, WINESERVER, PREFIX, COM1, COM12 and STAMP defined). COM1 and COM12 are links that the
# end-to-end tests point at the simulator's pseudo-terminal (COM12: a port above COM9, named
# on the command line); COM2 to COM4 name paths that do not exist, for Wine would otherwise
# map them to the machine's own serial ports.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE booted OUTPUT_QUIET ERROR_QUIET)
if(NOT booted EQUAL 0)
  message(FATAL_ERROR "wineboot could not make the Wine prefix ${PREFIX}")
endif()
foreach(port 1 2 3 4 12)
  if(port EQUAL 1 OR port EQUAL 12)
    set(device "${COM${port}}")
  else()
    set(device "/nonexistent/com${port}")
  endif()
  execute_process(
    COMMAND "${WINE}" reg add "HKLM\\Software\\Wine\\Ports" /v "COM${port}" /d "${device}" /f
    RESULT_VARIABLE added OUTPUT_QUIET ERROR_QUIET)
  if(NOT added EQUAL 0)
    message(FATAL_ERROR "could not map COM${port} in the Wine prefix ${PREFIX}")
  endif()
endforeach()
# Wine maps the ports as its server starts: one more start, after the last change, maps all
# five; then the links must say so.
execute_process(COMMAND "${WINESERVER}" -w)
execute_process(COMMAND "${WINE}" reg query "HKLM\\Software\\Wine\\Ports" OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND "${WINESERVER}" -w)
foreach(port 1 2 3 4 12)
  file(READ_SYMLINK "${PREFIX}/dosdevices/com${port}" target)
  if(port EQUAL 1 OR port EQUAL 12)
    set(wanted "${COM${port}}")
  else()
    set(wanted "/nonexistent/com${port}")
  endif()
  if(NOT target STREQUAL wanted)
    message(FATAL_ERROR "Wine maps COM${port} to ${target}, not to ${wanted}")
  endif()
endforeach()
file(TOUCH "${STAMP}")
