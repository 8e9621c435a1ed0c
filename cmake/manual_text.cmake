# Renders a manual page as plain text with CR LF line ends, for the Windows zip (cmake -P, with
# GROFF, PAGE and OUTPUT defined). A warning of groff fails it, as a broken page would.
execute_process(
  COMMAND "${GROFF}" -man -Tascii -P-cbou "${PAGE}"
  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
