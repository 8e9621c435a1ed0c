# The Windows hand-over: each program carries a version resource, and the zip
# rs422test-VERSION-win64.zip (cpack, the windows-zip preset) holds the stripped static
# programs, each one's manual page as text, the README and the licence. A program is one
# line: rs422_windows_program(TARGET "what it is").

# The copyright line of LICENSE, and its holder.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE RS422_COPYRIGHT_LINE REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9-]+ " "" RS422_COPYRIGHT_HOLDER
       "${RS422_COPYRIGHT_LINE}")
find_program(RS422_GROFF groff REQUIRED)

function(rs422_windows_program target description)
  set(RS422_RC_PROGRAM ${target})
  set(RS422_RC_DESCRIPTION "${description}")
  set(resource ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_resource.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
  install(TARGETS ${target} RUNTIME DESTINATION .)

  set(page ${CMAKE_SOURCE_DIR}/man/${target}.1)
  if(EXISTS ${page})
    set(text ${CMAKE_BINARY_DIR}/manual/${target}.txt)
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${RS422_GROFF} -DPAGE=${page} -DOUTPUT=${text}
              -P ${CMAKE_SOURCE_DIR}/cmake/manual_text.cmake
      DEPENDS ${page} ${CMAKE_SOURCE_DIR}/cmake/manual_text.cmake
      COMMENT "Rendering the manual page of ${target} as text")
    add_custom_target(${target}_manual_text ALL DEPENDS ${text})
    install(FILES ${text} DESTINATION .)
  endif()
endfunction()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rs422test)
set(CPACK_PACKAGE_VENDOR "${RS422_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_FILE_NAME rs422test-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
